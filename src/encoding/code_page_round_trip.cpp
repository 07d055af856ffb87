/*
 * Builds two process-wide lookups over the generated code page 936 tables. RoundTrippingPairs sets
 * one bit for each byte pair whose UTF-8 character converts back to the same two bytes.
 * AnsiCharacters exposes the UTF-8-to-936 table for writing one character at a time.
 */
#include "encoding/code_page_round_trip.h"

#include <bit>
#include <type_traits>

#include "encoding/code_page_tables.h"

namespace seo {
namespace {

using code_page_tables::Encoded;

// The code point of a two- or three-byte UTF-8 entry; 0 for anything else.
std::uint32_t CodePointOf(Encoded entry) {
    const std::uint32_t b0 = entry & 0xFF;
    const std::uint32_t b1 = (entry >> 8) & 0xFF;
    const std::uint32_t b2 = (entry >> 16) & 0xFF;
    switch (entry >> 24) {
    case 2:
        return (b0 & 0x1F) << 6 | (b1 & 0x3F);
    case 3:
        return (b0 & 0x0F) << 12 | (b1 & 0x3F) << 6 | (b2 & 0x3F);
    default:
        return 0;
    }
}

}  // namespace

RoundTrippingPairs::RoundTrippingPairs() {
    for (std::size_t index = 0; index < kPairs; ++index) {
        const auto lead = static_cast<Encoded>(0x80 + (index >> 8));
        const auto trail = static_cast<Encoded>(index & 0xFF);
        if (!code_page_tables::kLead[lead]) continue;
        const std::uint32_t codePoint = CodePointOf(code_page_tables::kPair[index]);
        if (codePoint == 0) continue;
        // A pair round-trips when the reverse entry has count 2 and holds the lead in its lowest
        // byte and the trail next. For example, index 0x3421 needs 0x020021B4. Pairs whose
        // character has count 1 give 0 from CodePointOf and are never set.
        if (code_page_tables::kAnsi[codePoint] == (Encoded{2} << 24 | trail << 8 | lead)) {
            bits_[index / 64] |= std::uint64_t{1} << (index % 64);
        }
    }
}

AnsiCharacters::AnsiCharacters() : table_(code_page_tables::kAnsi) {
    static_assert(std::is_same_v<Encoded, std::uint32_t>);
    static_assert(std::endian::native == std::endian::little, "Write copies an entry as it lies in memory");
}

// Function-local statics are built once, and C++ makes that first build safe under concurrent
// calls.
const AnsiCharacters& AnsiCharacters::Get() {
    static const AnsiCharacters characters;
    return characters;
}

const RoundTrippingPairs& RoundTrippingPairs::Get() {
    static const RoundTrippingPairs pairs;
    return pairs;
}

}  // namespace seo
