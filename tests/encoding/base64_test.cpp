/*
 * Checks Base64Encode against fixed pairs of bytes and expected text. The pairs cover each padding
 * case: one "=", two "=", or none. They also cover bytes at both ends of the range. BytesOf turns
 * a string's characters into Bytes for the table.
 */
#include "encoding/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace seo {
namespace {

Bytes BytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct Base64Case {
    Bytes input;
    const char* expected;
};

TEST(Base64Encode, KnownValues) {
    const Base64Case cases[] = {
        {BytesOf(""), ""},
        {BytesOf("a"), "YQ=="},
        {BytesOf("ab"), "YWI="},
        {BytesOf("abc"), "YWJj"},
        {BytesOf("foobar"), "Zm9vYmFy"},
        {BytesOf("fooba"), "Zm9vYmE="},
        {BytesOf("a\\nb"), "YVxuYg=="},
        {BytesOf("?\?>"), "Pz8+"},
        {BytesOf("???"), "Pz8/"},
        {Bytes{0, 0, 0}, "AAAA"},
        {Bytes{0}, "AA=="},
        {Bytes{0xFF, 0xFF, 0xFF}, "////"},
        {Bytes{0xE4, 0xB8, 0xAD}, "5Lit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Base64Encode(c.input), c.expected);
    }
}

}  // namespace
}  // namespace seo
