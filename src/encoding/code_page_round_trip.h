#pragma once
// For readers that skip the conversions: the code page 936 characters that come back as the
// same two bytes from a round trip through UTF-8 (Utf8ToAnsi(AnsiToUtf8(...))), and what
// Utf8ToAnsi makes of one character.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace seo {

class RoundTrippingPairs {
public:
    // Built on first use; safe to call from many threads at once.
    static const RoundTrippingPairs& Get();

    // False for a byte that does not lead a pair.
    bool Contains(unsigned char lead, unsigned char trail) const {
        if (lead < 0x80) return false;
        const std::size_t index = static_cast<std::size_t>(lead - 0x80) << 8 | trail;
        return (bits_[index / 64] >> (index % 64) & 1) != 0;
    }

private:
    RoundTrippingPairs();
    static constexpr std::size_t kPairs = 0x8000;  // indexed as the pair table is
    std::array<std::uint64_t, kPairs / 64> bits_{};
};

// What Utf8ToAnsi gives for the UTF-8 form of one character of the Basic Multilingual Plane
// other than a surrogate.
class AnsiCharacters {
public:
    // Safe to call from many threads at once.
    static const AnsiCharacters& Get();

    // Writes the character's code page 936 bytes, or "?" where the code page has none, at
    // `out`, which must have room for four bytes (those past the character's own are left
    // undefined); returns how many the character took (1 or 2).
    std::size_t Write(std::uint16_t character, char* out) const {
        if (character < 0x80) {
            *out = static_cast<char>(character);
            return 1;
        }
        const std::uint32_t entry = table_[character];  // bytes lowest first, their count on top
        if (entry == 0) {
            *out = '?';
            return 1;
        }
        std::memcpy(out, &entry, sizeof entry);
        return entry >> 24;
    }

private:
    AnsiCharacters();
    const std::uint32_t* table_;
};

}  // namespace seo
