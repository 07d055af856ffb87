/*
 * Tests the text operations on byte strings in a double-byte code page, where positions are
 * one-based byte offsets and -1 means not found. Most tables check that a lead byte takes the next
 * byte with it, so a byte inside a two-byte character never matches, is never lowered and is never
 * trimmed, while 0x80 and 0xFF stand alone. Starts and counts far outside the text are clamped
 * rather than failing. The last test only feeds hostile bytes and extreme starts to every
 * operation, to check that each runs through them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "text/text_ops.h"

namespace seo {
namespace {

// 中 is D6 D0; 表 is B1 ED; 嘆 is 87 5C (its second byte is a backslash); A is 0x41.
const Text kZhong = "\xD6\xD0";
const Text kTrailA = "\x81\x41";  // a character whose second byte is the letter A

// Starts below 1 count as 1; an empty sought string gives 1 whenever the start lies within the
// text, and -1 past it or on empty text.
TEST(Find, Table) {
    struct Case {
        Text text, sought;
        int start;
        bool ignoreCase;
        int expected;
    };
    // Trace of the D6 D0 D0 row: D6 is a lead byte, so bytes 1 and 2 form 中 and the scan resumes
    // at 3, where the lone D0 matches; the D0 at 2 is never tried.
    const Case cases[] = {
        {"abcabc", "bc", 1, false, 2},
        {"abcabc", "bc", 3, false, 5},
        {"abcabc", "bc", 0, false, 2},     // below 1 counts as 1
        {"abcabc", "bc", -50, false, 2},
        {"abcabc", "bc", 7, false, -1},    // past the end
        {"abcabc", "BC", 1, false, -1},
        {"abcabc", "BC", 1, true, 2},
        {"abc", "", 1, false, 1},          // empty sought, searched part not empty
        {"abc", "", 3, false, 1},
        {"abc", "", 4, false, -1},
        {"", "", 1, false, -1},
        {"", "a", 1, false, -1},
        {kTrailA + "A", "A", 1, false, 3},  // the A inside the character is no match
        {kTrailA + "a", "A", 1, true, 3},
        {"x" + kZhong + "y", kZhong, 1, false, 2},
        {"\xD6\xD0\xD0", "\xD0", 1, false, 3},  // second byte of 中 skipped
        {"\x81", "\x81", 1, false, 1},          // a lone lead byte at the end
        {"\x80" "A", "A", 1, false, 2},          // the one-byte euro sign swallows nothing
        {"\xFF" "A", "A", 1, false, 2},
        {"ab", "abc", 1, false, -1},
        {Text("a\0b", 3), Text("b"), 1, false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" / \"" << c.sought << "\" from " << c.start);
        EXPECT_EQ(Find(c.text, c.sought, c.start, c.ignoreCase), c.expected);
    }
}

// A start of n limits the match to lie wholly within the first n - 1 bytes, and nullopt searches
// the whole text; in "abcabc" from 6 the bc at 5 would end at byte 6, so the one at 2 is found.
TEST(ReverseFind, Table) {
    struct Case {
        Text text, sought;
        std::optional<int> start;
        bool ignoreCase;
        int expected;
    };
    // In 81 41 41 81 41 the A bytes at 2 and 5 are trail bytes, so only the free A at 3 counts.
    const Case cases[] = {
        {"abcabc", "bc", std::nullopt, false, 5},
        {"abcabc", "bc", 7, false, 5},
        {"abcabc", "bc", 6, false, 2},  // must lie within the first 5 bytes
        {"abcabc", "bc", 1, false, -1},
        {"abcabc", "bc", 0, false, -1},
        {"abcabc", "BC", std::nullopt, true, 5},
        {"abc", "x", std::nullopt, false, -1},
        {kTrailA + "A" + kTrailA, "A", std::nullopt, false, 3},
        {"", "a", std::nullopt, false, -1},
        {"a.b.c", ".", 4, false, 2},
        {"a", "a", 1000000, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" / \"" << c.sought << '"');
        EXPECT_EQ(ReverseFind(c.text, c.sought, c.start, c.ignoreCase), c.expected);
    }
}

// Left, Right and Mid count bytes, not characters, and clamp counts past the text; Mid starts at a
// one-based position and yields nothing for a start below 1 or past the end, however large the
// count.
TEST(LeftRightMid, CountBytesAndClamp) {
    EXPECT_EQ(Left("abcdef", 2), "ab");
    EXPECT_EQ(Left("abc", 10), "abc");
    EXPECT_EQ(Left("abc", 0), "");
    EXPECT_EQ(Left("abc", -5), "");
    EXPECT_EQ(Right("abcdef", 2), "ef");
    EXPECT_EQ(Right("abc", INT64_MAX), "abc");
    EXPECT_EQ(Right("abc", -1), "");
    // Bytes 2, 3 and 4 of "abcdef" give "bcd".
    EXPECT_EQ(Mid("abcdef", 2, 3), "bcd");
    EXPECT_EQ(Mid("abcdef", 5, 100), "ef");
    EXPECT_EQ(Mid("abcdef", 0, 3), "");
    EXPECT_EQ(Mid("abcdef", 7, 3), "");
    EXPECT_EQ(Mid("abcdef", 2, 0), "");
    EXPECT_EQ(Mid("abcdef", INT64_MIN, INT64_MAX), "");
    EXPECT_EQ(Mid(kZhong, 2, 1), "\xD0");  // may cut a character
}

// A count of 0 replaces every match from the start on, the text before the start stays, a start
// below 1 counts as 1, and the flag makes matching case-sensitive.
TEST(Replace, Table) {
    struct Case {
        Text text, sought, replacement;
        int start, count;
        bool caseSensitive;
        Text expected;
    };
    // For "aaaa" and "aa" the scan resumes after each match, so the matches at 1 and 3 give "bb".
    // The last row replaces the two characters backslash and n with CR LF.
    const Case cases[] = {
        {"aXbXc", "X", "-", 1, 0, true, "a-b-c"},
        {"aXbXc", "X", "", 1, 0, true, "abc"},
        {"aXbXc", "X", "-", 3, 0, true, "aXb-c"},
        {"aXbXc", "X", "-", 1, 1, true, "a-bXc"},
        {"aXbxc", "x", "-", 1, 0, false, "a-b-c"},  // without the flag case is ignored
        {"aXbxc", "x", "-", 1, 0, true, "aXb-c"},
        {"aaaa", "aa", "b", 1, 0, true, "bb"},      // no overlaps
        {"", "a", "b", 1, 0, true, ""},
        {"abc", "", "b", 1, 0, true, "abc"},
        {"abc", "b", "x", 99, 0, true, "abc"},
        {"abc", "b", "x", -3, 0, true, "axc"},
        {kTrailA + "A", "A", "b", 1, 0, true, kTrailA + "b"},
        {"\\n\\n", "\\n", "\r\n", 1, 0, true, "\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" / \"" << c.sought << '"');
        EXPECT_EQ(Replace(c.text, c.sought, c.replacement, c.start, c.count, c.caseSensitive), c.expected);
    }
}

// Leading and inner empty pieces are kept, only the empty piece after a trailing delimiter is
// dropped, and an empty delimiter leaves the text whole; a maximum of 0 or below means no limit.
TEST(Split, Table) {
    struct Case {
        Text text, delimiter;
        int maximum;
        std::vector<Text> expected;
    };
    // With maximum 2, "a,b,c" gives "a" and "b"; the rest is dropped, not joined into "b,c".
    const Case cases[] = {
        {"a,b,c", ",", 0, {"a", "b", "c"}},
        {"a,,b", ",", 0, {"a", "", "b"}},
        {",a", ",", 0, {"", "a"}},
        {"a,b,", ",", 0, {"a", "b"}},       // nothing after a trailing delimiter
        {"a,,", ",", 0, {"a", ""}},
        {",", ",", 0, {""}},
        {"", ",", 0, {}},
        {"a,b", "", 0, {"a,b"}},
        {"a,b,c", ",", 2, {"a", "b"}},
        {"a::b::c", "::", 0, {"a", "b", "c"}},
        {"a,b", ",", -1, {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
        EXPECT_EQ(Split(c.text, c.delimiter, c.maximum).Items(), c.expected);
    }
    EXPECT_EQ(Split("x,y").Count(), 2);  // the default delimiter is a comma
}

// Gives the bytes between the first left marker found from the start and the next right marker
// after it; nothing when either is missing, when they touch, or when the right marker is empty.
TEST(TextBetween, Table) {
    struct Case {
        Text text, left, right;
        int start;
        bool ignoreCase;
        Text expected;
    };
    const Text quote = "#\xD2\xFD\xBA\xC5";  // #引号
    // In "a1b a2b" from 3 the a at 1 is passed over, so the a at 5 pairs with the b at 7 and gives
    // "2"; the quote row uses one multi-byte marker for both sides.
    const Case cases[] = {
        {"abcXYZdef", "c", "d", 1, false, "XYZ"},
        {"say \"hi\" now", quote, quote, 1, false, "hi"},
        {"abcXYZdef", "q", "d", 1, false, ""},
        {"abcXYZdef", "c", "q", 1, false, ""},
        {"abcd", "c", "d", 1, false, ""},         // right marker directly after the left one
        {"abcXYZdef", "", "X", 1, false, "abc"},  // an empty left marker matches at 1
        {"abcXYZdef", "c", "", 1, false, ""},     // an empty right marker gives nothing
        {"a1b a2b", "a", "b", 3, false, "2"},
        {"xAbCy", "a", "c", 1, true, "b"},
        {"xAbCy", "a", "c", 1, false, ""},
        {"abc", "c", "d", INT_MAX, false, ""},
        {"abc", "a", "c", INT_MIN, false, "b"},
        // A marker byte inside a two-byte character does not count.
        {"\xB0\x41=1;", "A", ";", 1, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" | " << c.left << " | " << c.right);
        EXPECT_EQ(TextBetween(c.text, c.left, c.right, c.start, c.ignoreCase), c.expected);
    }
}

// Only ASCII spaces and the full-width space A1 A1 are removed, from both ends; tabs and line ends
// stay. Characters are read from the front, so an A1 at the end is a space only when it opens a
// pair there.
TEST(Trim, SpacesAndFullWidthSpacesOnly) {
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim("\xA1\xA1 a\xA1\xA1"), "a");
    EXPECT_EQ(Trim("\ta\r\n"), "\ta\r\n");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(Trim("\xB0\xA1\xA1"), "\xB0\xA1\xA1");  // 啊 then a lone A1: not a full-width space
    EXPECT_EQ(Trim("a\xA1"), "a\xA1");
}

// Only A to Z are lowered, and only when they stand as whole characters; FF bytes pass unchanged.
TEST(LowerCase, AsciiOnlyAndNeverASecondByte) {
    EXPECT_EQ(LowerCase("AbC-Z"), "abc-z");
    EXPECT_EQ(LowerCase(kTrailA + "A"), kTrailA + "a");
    EXPECT_EQ(LowerCase("\xFF\xFF\xFF"), "\xFF\xFF\xFF");
}

// Leading whitespace and full-width spaces are skipped, then an optional sign and digits,
// full-width ones included, are read up to the first other byte; no digits give 0. Overflow keeps
// the low 32 bits: 99999999999 is 23 * 4294967296 + 1215752191, so it gives 1215752191, and
// 2147483648 gives INT32_MIN.
TEST(ToInteger, Table) {
    struct Case {
        Text text;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"12", 12},
        {" 2", 2},
        {"+2", 2},
        {"-3", -3},
        {"2.9", 2},
        {"2abc", 2},
        {"abc", 0},
        {"", 0},
        {"\t\r\n 7", 7},
        {"\xA3\xB2", 2},                     // full-width 2
        {"\xA3\xAD\xA3\xB1\xA3\xB2", -12},   // full-width -12
        {"\xA1\xA1\xA3\xB5", 5},             // full-width space, then 5
        {"99999999999", static_cast<std::int32_t>(99999999999LL & 0xFFFFFFFF)},
        {"2147483648", INT32_MIN},
        {"-2147483648", INT32_MIN},
        {"\xD6\xD0" "1", 0},
        {"\x81", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ToInteger(c.text), c.expected);
    }
}

// Unlike the text overload, the double overload saturates at INT32_MAX for a huge value, and NaN
// gives 0.
TEST(ToInteger, DoubleTruncatesTowardZero) {
    EXPECT_EQ(ToInteger(2.9), 2);
    EXPECT_EQ(ToInteger(-2.9), -2);
    EXPECT_EQ(ToInteger(std::nan("")), 0);
    EXPECT_EQ(ToInteger(1e300), INT32_MAX);
}

// BytesToText stops at the first zero byte; TextToBytes copies the bytes with no terminator added.
TEST(BytesAndText, CutAtTheFirstZeroByte) {
    EXPECT_EQ(BytesToText(Bytes{'a', 'b', 0, 'c'}), "ab");
    EXPECT_EQ(BytesToText(Bytes{'a', 'b'}), "ab");
    EXPECT_EQ(BytesToText(Bytes{}), "");
    EXPECT_EQ(TextToBytes("ab"), (Bytes{'a', 'b'}));
}

// Results round to 13 significant digits, so 1/3 gives thirteen 3s; 1e21, 0.00001 and the 14-digit
// 12345678901234 take exponent form with a sign and three exponent digits, while the 13-digit
// 1234567890123 stays plain, and infinity and NaN are spelled out.
TEST(NumberToText, Table) {
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {42, "42"},
        {0.5, "0.5"},
        {1.0 / 3.0, "0.3333333333333"},
        {1e21, "1e+021"},
        {0.00001, "1e-005"},
        {1e300, "1e+300"},
        {-2.5e-7, "-2.5e-007"},
        {1234567890123.0, "1234567890123"},
        {12345678901234.0, "1.234567890123e+013"},
        {0, "0"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {std::nan(""), "NaN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(NumberToText(c.value), c.expected);
    }
    // Integer-typed arguments print as plain digits: 2 to the 40th gives 1099511627776.
    EXPECT_EQ(NumberToText(-17), "-17");
    EXPECT_EQ(NumberToText(std::int64_t{1} << 40), "1099511627776");
}

// Every result is discarded; what is checked is that each operation runs through these inputs and
// starts.
TEST(BadInput, NothingReadsOutOfBounds) {
    // A lone 81, A1 or A3 ends the text with a pair cut short; A1 and A3 open the full-width
    // space, sign and digits that Trim and ToInteger read.
    const Text hostile[] = {"", "\x81", Text(64, '\xFF'), Text("a\0\x81", 3), "\xA1", "\xA3"};
    for (const auto& text : hostile) {
        for (int start : {INT32_MIN, -1, 0, 1, 2, 1000, INT32_MAX}) {
            (void)Find(text, "\xFF", start, true);
            (void)Find(text, "\x81", start);
            (void)ReverseFind(text, "\xFF", start, true);
            (void)Replace(text, "\xFF", "x", start, start);
            (void)Mid(text, start, INT64_MAX);
            (void)Split(text, "\xFF", start);
            (void)TextBetween(text, "\x81", "\xFF", start);
            (void)TextBetween(text, "/", "/", start, true);
        }
        (void)Trim(text);
        (void)LowerCase(text);
        (void)ToInteger(text);
    }
    // FF stands alone as a character, as the FF A row of Find shows, so every byte starts a
    // character and the first FF FF from byte 2 begins at 2.
    EXPECT_EQ(Find(Text(64, '\xFF'), "\xFF\xFF", 2), 2);  // steps by characters from the start
}

}  // namespace
}  // namespace seo
