#include "encoding/code_page.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "encoding/code_page_tables.h"

namespace seo {

namespace {

bool IsContinuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// Length of the UTF-8 sequence at data[0..size): the whole character when it is well formed,
// otherwise the maximal subpart that could still have begun one (at least 1 byte).
struct Utf8Sequence {
    std::size_t length;
    bool wellFormed;
};

Utf8Sequence ReadUtf8Sequence(const unsigned char* data, std::size_t size) {
    const unsigned char lead = data[0];
    std::size_t need;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead < 0x80) {
        return {1, true};
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        if (lead == 0xE0) secondLow = 0xA0;   // overlong below U+0800
        if (lead == 0xED) secondHigh = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        if (lead == 0xF0) secondLow = 0x90;   // overlong below U+10000
        if (lead == 0xF4) secondHigh = 0x8F;  // beyond U+10FFFF
    } else {
        return {1, false};  // a stray continuation, C0, C1 or F5..FF
    }
    std::size_t i = 1;
    for (; i < need && i < size; ++i) {
        const unsigned char byte = data[i];
        const bool fits = i == 1 ? (byte >= secondLow && byte <= secondHigh) : IsContinuation(byte);
        if (!fits) return {i, false};
    }
    return {i, i == need};
}

// How many bytes of a code page 936 text one "?" stands for, where the tables hold nothing.
std::size_t BadAnsiSequenceLength(const unsigned char* data, std::size_t size) {
    const unsigned char lead = data[0];
    if (lead >= 0x81 && lead <= 0xFE && size >= 2) {
        const unsigned char trail = data[1];
        if ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFE)) return 2;
    }
    return 1;
}

using code_page_tables::Encoded;
static_assert(std::endian::native == std::endian::little, "entries are stored as they lie in memory");

constexpr std::size_t CountOf(Encoded entry) { return entry >> 24; }

// The converters write straight into the result, sized for the usual output and grown when a
// step could pass its end; a step writes at most eight bytes (an entry is written whole, its
// count byte landing past the end to be overwritten). The write position and the tables live
// in locals: stores through char pointers could alias anything held in memory.
constexpr std::size_t kStep = 8;

struct Output {
    std::string text;
    char* pos;
    char* limit;

    explicit Output(std::size_t expected) {
        text.resize(expected + kStep);
        pos = text.data();
        limit = pos + text.size() - kStep;
    }

    static void Grow(std::string& text, char*& pos, char*& limit) {
        const auto used = static_cast<std::size_t>(pos - text.data());
        text.resize(text.size() * 2);
        pos = text.data() + used;
        limit = text.data() + text.size() - kStep;
    }

    std::string Finish(char* end) {
        text.resize(static_cast<std::size_t>(end - text.data()));
        return std::move(text);
    }
};

inline char* PutEntry(char* pos, Encoded entry) {
    std::memcpy(pos, &entry, sizeof entry);
    return pos + CountOf(entry);
}

// ASCII is the same on both sides; it is copied eight bytes at a time where it can be.
inline std::size_t PutAscii(char*& pos, const unsigned char* in, std::size_t left) {
    if (left >= 8) {
        std::uint64_t word;
        std::memcpy(&word, in, 8);
        if ((word & 0x8080808080808080ull) == 0) {
            std::memcpy(pos, &word, 8);
            pos += 8;
            return 8;
        }
    }
    *pos++ = static_cast<char>(in[0]);
    return 1;
}

std::string TableToUtf8(const unsigned char* in, std::size_t size) {
    Output out(size + size / 2);  // Chinese text grows by half
    char* pos = out.pos;
    char* limit = out.limit;
    const bool* const lead = code_page_tables::kLead;
    const Encoded* const single = code_page_tables::kSingle;
    const Encoded* const pair = code_page_tables::kPair;
    std::size_t i = 0;
    while (i < size) {
        if (pos > limit) Output::Grow(out.text, pos, limit);
        const unsigned char byte = in[i];
        if (byte < 0x80) {
            i += PutAscii(pos, in + i, size - i);
            continue;
        }
        if (lead[byte]) {
            if (i + 1 < size) {
                const Encoded entry = pair[(byte - 0x80u) << 8 | in[i + 1]];
                if (entry != 0) {
                    pos = PutEntry(pos, entry);
                    i += 2;
                    continue;
                }
            }
        } else if (single[byte] != 0) {
            pos = PutEntry(pos, single[byte]);
            ++i;
            continue;
        }
        *pos++ = '?';
        i += BadAnsiSequenceLength(in + i, size - i);
    }
    return out.Finish(pos);
}

inline char* PutAnsi(char* pos, Encoded entry, std::size_t& unrepresentable) {
    if (entry == 0) {
        *pos = '?';
        ++unrepresentable;
        return pos + 1;
    }
    return PutEntry(pos, entry);
}

thread_local UnrepresentableCount* currentCount = nullptr;

Text TableToAnsi(const unsigned char* in, std::size_t size) {
    Output out(size);  // no character or broken sequence gives more bytes than it takes
    std::size_t unrepresentable = 0;
    char* pos = out.pos;
    char* limit = out.limit;
    const Encoded* const ansi = code_page_tables::kAnsi;
    std::size_t i = 0;
    while (i < size) {
        if (pos > limit) Output::Grow(out.text, pos, limit);
        const unsigned char byte = in[i];
        if (byte < 0x80) {
            i += PutAscii(pos, in + i, size - i);
            continue;
        }
        // Most Chinese text: a three-byte form whose lead (E1..EC, EE, EF) puts no limit on its
        // second byte.
        if (i + 2 < size && static_cast<unsigned char>(byte - 0xE1) <= 0x0E && byte != 0xED &&
            ((in[i + 1] & 0xC0) | (in[i + 2] & 0xC0) >> 2) == 0xA0) {
            pos = PutAnsi(pos, ansi[(byte & 0x0Fu) << 12 | (in[i + 1] & 0x3Fu) << 6 | (in[i + 2] & 0x3Fu)],
                          unrepresentable);
            i += 3;
            continue;
        }
        const Utf8Sequence sequence = ReadUtf8Sequence(in + i, size - i);
        if (!sequence.wellFormed) {
            *pos++ = '?';
            ++unrepresentable;
        } else if (sequence.length <= 3) {
            const unsigned char* p = in + i;
            pos = PutAnsi(pos,
                          ansi[sequence.length == 2 ? (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu)
                                                    : (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu)],
                          unrepresentable);
        } else {
            // Code page 936 holds nothing beyond the Basic Multilingual Plane. (The C library's
            // converter would drop the tag characters there instead of marking them.)
            *pos++ = '?';
            ++unrepresentable;
        }
        i += sequence.length;
    }
    if (unrepresentable != 0) CountUnrepresentable(unrepresentable);
    return out.Finish(pos);
}

enum class Direction { kToUtf8, kToAnsi };

// One body for both directions, kept out of line: inlined into each public routine, the
// table loops lose a register to the caller's result and spill a table pointer.
[[gnu::noinline]] std::string Convert(const char* data, std::size_t size, Direction direction) {
    if (size == 0) return std::string();
    const auto* in = reinterpret_cast<const unsigned char*>(data);
    return direction == Direction::kToUtf8 ? TableToUtf8(in, size) : TableToAnsi(in, size);
}

}  // namespace

void CountUnrepresentable(std::size_t characters) {
    if (characters != 0 && currentCount != nullptr) currentCount->characters_ += characters;
}

UnrepresentableCount::UnrepresentableCount() : outer_(currentCount) { currentCount = this; }

UnrepresentableCount::~UnrepresentableCount() {
    currentCount = outer_;
    CountUnrepresentable(characters_);
}

Utf8Text AnsiToUtf8(const char* data, std::size_t size) { return Utf8Text(Convert(data, size, Direction::kToUtf8)); }
Utf8Text AnsiToUtf8(const Text& text) { return AnsiToUtf8(text.data(), text.size()); }

Text Utf8ToAnsi(Utf8View text) { return Convert(text.Raw().data(), text.Raw().size(), Direction::kToAnsi); }

}  // namespace seo
