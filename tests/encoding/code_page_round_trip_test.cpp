#include "encoding/code_page_round_trip.h"

#include <gtest/gtest.h>

#include <string>

#include "encoding/code_page.h"
#include "support/utf8_encoder.h"

namespace seo {
namespace {

// Every two-byte text against the converters themselves: the table says a pair comes back
// unchanged exactly when it does.
TEST(RoundTrippingPairs, AgreeWithTheConvertersForEveryPair) {
    const RoundTrippingPairs& pairs = RoundTrippingPairs::Get();
    int roundTripping = 0;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int trail = 0; trail <= 0xFF; ++trail) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            const Utf8Text utf8 = AnsiToUtf8(pair);
            // One character, not two bytes read apart, that comes back as itself.
            const bool expected = Utf8ToAnsi(utf8) == pair && utf8.Raw() != AnsiToUtf8(pair.substr(0, 1)).Raw() +
                                                                            AnsiToUtf8(pair.substr(1)).Raw();
            ASSERT_EQ(pairs.Contains(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)), expected)
                << std::hex << lead << " " << trail;
            roundTripping += expected ? 1 : 0;
        }
    }
    EXPECT_GT(roundTripping, 20000);  // the code page's two-byte characters, not a handful
    EXPECT_TRUE(pairs.Contains(0xD6, 0xD0));   // 中
    EXPECT_TRUE(pairs.Contains(0x81, 0x5C));   // a second byte that is a backslash's value
    EXPECT_FALSE(pairs.Contains(0x41, 0x42));  // ASCII leads nothing
    EXPECT_FALSE(pairs.Contains(0x80, 0x41));  // the euro sign stands alone
    EXPECT_FALSE(pairs.Contains(0xFF, 0xA1));
    EXPECT_FALSE(pairs.Contains(0xD6, 0x22));  // a quote is no second byte
}

// Every character of the Basic Multilingual Plane but the surrogates, against the converter.
TEST(AnsiCharacters, WriteWhatTheConverterGivesForEveryCharacter) {
    const AnsiCharacters& characters = AnsiCharacters::Get();
    int questionMarks = 0;
    for (std::uint32_t character = 0; character <= 0xFFFF; ++character) {
        if (character >= 0xD800 && character <= 0xDFFF) continue;
        const auto unit = static_cast<std::uint16_t>(character);
        char out[4];
        const std::size_t count = characters.Write(unit, out);
        ASSERT_EQ(Text(out, count), Utf8ToAnsi(Utf8View(test::Utf8Of(unit)))) << std::hex << character;
        questionMarks += Text(out, count) == "?" ? 1 : 0;
    }
    EXPECT_GT(questionMarks, 10000);  // the code page holds a part of the plane only
    char out[4];
    EXPECT_EQ(Text(out, characters.Write(0x4E2D, out)), "\xD6\xD0");  // 中
    EXPECT_EQ(Text(out, characters.Write(0x20AC, out)), "\x80");       // the euro sign, one byte
    EXPECT_EQ(Text(out, characters.Write(0xF8F5, out)), "?");
}

}  // namespace
}  // namespace seo
