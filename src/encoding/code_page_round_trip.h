#pragma once
// The code page 936 characters that come back as the same two bytes from a round trip
// through UTF-8 (Utf8ToAnsi(AnsiToUtf8(...))), for readers that skip the conversion.
#include <array>
#include <cstddef>
#include <cstdint>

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

}  // namespace seo
