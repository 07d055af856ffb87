// The platform part of the codec on Windows: the system's own converters and BCrypt's digest.
#include "text_codec.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>

namespace seo::service {
namespace {

constexpr UINT kCodePage936 = 936;
// The converters take int lengths: a text goes through them a run of this many bytes or units at
// a time, and a run with a refused byte again character by character.
constexpr std::size_t kRun = 1u << 16;

// The whole of `bytes` as code page 936 in UTF-16, or false if the converter refuses any of it.
bool AppendWide(std::wstring& out, std::string_view bytes) {
    if (bytes.empty()) return true;
    const int length = static_cast<int>(bytes.size());
    if (bytes.size() <= 2) {  // one character: one call
        wchar_t units[2];
        const int count = MultiByteToWideChar(kCodePage936, MB_ERR_INVALID_CHARS, bytes.data(), length, units, 2);
        if (count <= 0) return false;
        out.append(units, static_cast<std::size_t>(count));
        return true;
    }
    const int count = MultiByteToWideChar(kCodePage936, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (count <= 0) return false;
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(count));
    return MultiByteToWideChar(kCodePage936, MB_ERR_INVALID_CHARS, bytes.data(), length, out.data() + at, count) ==
           count;
}

// The bytes of the character that starts at `at`, as the code page frames it: 2 from a lead byte
// with a byte after it, otherwise 1.
std::size_t CharacterLength(std::string_view bytes, std::size_t at) {
    return IsDBCSLeadByteEx(kCodePage936, static_cast<BYTE>(bytes[at])) && at + 1 < bytes.size() ? 2 : 1;
}

// UTF-16 to UTF-8; false for a lone surrogate.
bool AppendUtf8(std::string& out, std::wstring_view wide) {
    while (!wide.empty()) {
        std::size_t units = std::min(wide.size(), kRun);
        // A pair is never cut in two.
        if (units < wide.size() && wide[units - 1] >= 0xD800 && wide[units - 1] <= 0xDBFF) --units;
        const int length = static_cast<int>(units);
        const auto convert = [&](char* to, int room) {
            return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length, to, room, nullptr, nullptr);
        };
        const int count = convert(nullptr, 0);
        if (count <= 0) return false;
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(count));
        if (convert(out.data() + at, count) != count) return false;
        wide.remove_prefix(units);
    }
    return true;
}

}  // namespace

// Each character as the system's converter reads it. A byte the converter refuses becomes "?",
// and only that byte: the byte after a broken lead byte is read again, where the converter's own
// replacement would take it along (under Wine a line break or a digit after a stray lead byte
// would be lost). So refused bytes read as on Linux; the pairs the system maps and the C library
// does not (the user-defined areas, unassigned pairs) read as the system's private-use characters.
std::string Cp936ToUtf8(std::string_view bytes) {
    std::wstring wide;
    wide.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = at;
        while (end < bytes.size() && end - at < kRun) end += CharacterLength(bytes, end);
        if (AppendWide(wide, bytes.substr(at, end - at))) {
            at = end;
            continue;
        }
        while (at < end) {
            const std::size_t length = CharacterLength(bytes, at);
            if (AppendWide(wide, bytes.substr(at, length))) {
                at += length;
            } else {
                wide.push_back(L'?');
                ++at;
            }
        }
    }
    std::string out;
    AppendUtf8(out, wide);  // the code page has no surrogates to refuse
    return out;
}

// In the byte order the mark says (big-endian without one); a lone or cut surrogate or an odd
// byte count refuses the whole text.
std::optional<std::string> Utf16ToUtf8(std::string_view bytesWithMark) {
    std::string_view rest = bytesWithMark;
    bool littleEndian = false;
    if (rest.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(rest[0]);
        const auto b1 = static_cast<unsigned char>(rest[1]);
        if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) {
            littleEndian = b0 == 0xFF;
            rest.remove_prefix(2);
        }
    }
    if (rest.size() % 2 != 0) return std::nullopt;
    std::wstring wide(rest.size() / 2, L'\0');
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const auto first = static_cast<unsigned char>(rest[2 * i]);
        const auto second = static_cast<unsigned char>(rest[2 * i + 1]);
        wide[i] = static_cast<wchar_t>(littleEndian ? second << 8 | first : first << 8 | second);
    }
    std::string out;
    if (!AppendUtf8(out, wide)) return std::nullopt;
    return out;
}

std::string Md5Hex(std::string_view bytes) {
    BCRYPT_ALG_HANDLE provider = nullptr;
    if (BCryptOpenAlgorithmProvider(&provider, BCRYPT_MD5_ALGORITHM, nullptr, 0) < 0) return {};
    unsigned char digest[16];
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool ok = BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0) >= 0;
    // The hash takes at most a ULONG at a time.
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        ok = BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data() + done)), chunk, 0) >= 0;
        done += chunk;
    }
    ok = ok && BCryptFinishHash(hash, digest, sizeof digest, 0) >= 0;
    if (hash != nullptr) BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(provider, 0);
    if (!ok) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char byte : digest) {
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 15]);
    }
    return out;
}

}  // namespace seo::service
