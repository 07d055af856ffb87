#include "encoding/code_page_round_trip.h"

#include <gtest/gtest.h>

#include <string>

#include "encoding/code_page.h"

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

}  // namespace
}  // namespace seo
