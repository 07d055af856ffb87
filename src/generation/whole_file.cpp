// The parts of the whole-file operations every platform shares.
#include "generation/whole_file.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <string>

#include "generation/whole_file_names.h"

namespace seo {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::size_t kUniqueDigits = 16;
constexpr char kTemporaryEnding[] = ".tmp";

std::uint64_t ProcessSeed() {
    std::uint64_t seed = 0;
    try {
        std::random_device device;
        seed = (std::uint64_t{device()} << 32) ^ device();
    } catch (...) {
        // No random source: the clock still keeps two processes apart most of the time.
    }
    return seed ^ static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Steps a 64-bit value so that consecutive counters give values far apart (a fixed bijection).
std::uint64_t Mix(std::uint64_t value) {
    value ^= value >> 30;
    value *= 0xbf58476d1ce4e5b9ull;
    value ^= value >> 27;
    value *= 0x94d049bb133111ebull;
    value ^= value >> 31;
    return value;
}

// Where a character starts: never inside a UTF-8 sequence, so a cut name stays valid text.
bool StartsCharacter(unsigned char byte) { return (byte & 0xC0) != 0x80; }

}  // namespace

bool NamesAFile(const NativePath& path) { return !path.Empty() && path.Raw().find('\0') == std::string::npos; }

std::uint64_t NextTemporaryUnique() {
    static const std::uint64_t seed = ProcessSeed();
    static std::atomic<std::uint64_t> counter{0};
    return Mix(seed + counter.fetch_add(1, std::memory_order_relaxed));
}

NativePath TemporaryPathBeside(const NativePath& target, std::uint64_t unique) {
    const std::string name = target.AfterLastSeparator().Raw();
    if (name.empty() || !NamesAFile(target)) return {};
    const std::string& path = target.Raw();
    const std::size_t room = kLongestTemporaryName - 1 - 1 - kUniqueDigits - (sizeof kTemporaryEnding - 1);
    std::size_t kept = std::min(name.size(), room);
    while (kept > 0 && kept < name.size() && !StartsCharacter(static_cast<unsigned char>(name[kept]))) --kept;

    std::string temporary = path.substr(0, path.size() - name.size());
    temporary.append(1, '.').append(name, 0, kept).append(1, '.');
    for (int shift = 60; shift >= 0; shift -= 4) temporary.push_back(kHexDigits[(unique >> shift) & 0xF]);
    temporary.append(kTemporaryEnding);
    return NativePath(std::move(temporary));
}

bool IsSameFile(const NativePath& a, const NativePath& b) {
    const std::optional<FileIdentity> first = IdentifyFile(a);
    if (!first) return false;
    const std::optional<FileIdentity> second = IdentifyFile(b);
    return second && *first == *second;
}

}  // namespace seo
