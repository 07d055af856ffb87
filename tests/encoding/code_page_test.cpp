/*
 * Tests the conversion between UTF-8 and code page 936 in both directions. Utf8ToAnsi and
 * AnsiToUtf8 are checked by small named tables, then by every assigned two-byte pair, then by long
 * and shuffled texts that cross the converters' inner buffers. Calls from several threads at once
 * must agree. UnrepresentableCount tallies the characters replaced by "?" while an instance is
 * alive, and its counts nest.
 */
#include "encoding/code_page.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <thread>
#include <vector>

namespace seo {
namespace {

// One named row: the input text and the exact bytes it must convert to.
struct ConversionCase {
    const char* name;
    std::string input;
    std::string expected;
};

const std::vector<ConversionCase> kUtf8ToAnsiTable = {
    {"empty", "", ""},
    {"ascii passes through", "Hello, world! 0123 ~\t\r\n", "Hello, world! 0123 ~\t\r\n"},
    {"zhong", "\xE4\xB8\xAD", "\xD6\xD0"},  // 中
    {"euro is 0x80", "\xE2\x82\xAC", "\x80"},
    {"middle dot", "\xC2\xB7", "\xA1\xA4"},
    {"unmappable latin letter is not transliterated", "\xC3\x80", "?"},  // À
    {"beyond the BMP is one question mark", "a\xF0\x9F\x98\x80z", "a?z"},  // U+1F600
    {"a tag character is not dropped", "a\xF3\xA0\x80\x81z", "a?z"},      // U+E0001
    {"stray continuation", "\x80", "?"},
    {"overlong slash", "\xC0\xAF", "??"},
    {"overlong three-byte", "\xE0\x80\xAF", "???"},
    {"overlong four-byte", "\xF0\x80\x80\xAF", "????"},
    {"surrogate", "\xED\xA0\x80", "???"},
    {"truncated before ascii", "\xE4\xB8" "a", "?a"},
    {"truncated at the end", "a\xE4\xB8", "a?"},
    {"truncated four-byte at the end", "\xF0\x9F\x98", "?"},
    {"five-byte form", "\xF8\x88\x80\x80\x80", "?????"},
    {"six-byte form", "\xFC\x84\x80\x80\x80\x80", "??????"},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
    {"FE and FF bytes", "\xFE\xFF", "??"},
    {"invalid between characters", "a\xE4\xB8\xAD\xFF\xE4\xB8\xAD" "b", "a\xD6\xD0?\xD6\xD0" "b"},
    {"zero byte is kept", std::string("a\0b", 3), std::string("a\0b", 3)},
};

TEST(Utf8ToAnsi, ConvertsByTheTable) {
    for (const auto& c : kUtf8ToAnsiTable) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToAnsi(Utf8View(c.input)), c.expected);
    }
}

// A lead byte followed by a byte that cannot trail, such as a space, DEL or CR, becomes "?" and
// the next byte is kept. An unassigned or user-defined pair becomes one "?" for both bytes.
const std::vector<ConversionCase> kAnsiToUtf8Table = {
    {"empty", "", ""},
    {"ascii passes through", "Hello, world! 0123 ~\t\r\n", "Hello, world! 0123 ~\t\r\n"},
    {"zhong", "\xD6\xD0", "\xE4\xB8\xAD"},
    {"euro sign", "\x80", "\xE2\x82\xAC"},
    {"salt", "kev\xD5\xBC hollow\xD1\xF9\xB1\xBE", "kev\xE5\x8D\xA0 hollow\xE6\xA0\xB7\xE6\x9C\xAC"},
    {"lone lead byte at the end", "a\x81", "a?"},
    {"only FF bytes", "\xFF\xFF\xFF", "???"},
    {"lead byte before a space keeps the space", "\x81 b", "? b"},
    {"lead byte before DEL keeps DEL", "\x81\x7F", "?\x7F"},
    {"lead byte before a line break keeps it", "\xD6\r\n", "?\r\n"},
    {"unassigned pair is one question mark", "\xA2\xA0" "x", "?x"},
    {"user-defined pair is one question mark", "\xAA\xA1", "?"},
};

TEST(AnsiToUtf8, ConvertsByTheTable) {
    for (const auto& c : kAnsiToUtf8Table) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnsiToUtf8(c.input).Raw(), c.expected);
    }
}

// Every assigned two-byte character survives the trip to UTF-8 and back, and the
// conversion of a text longer than any inner buffer loses nothing at the seams.
TEST(CodePageConversion, EveryAssignedPairRoundTrips) {
    // The two loops give 126 leads times 190 trails, 23940 pairs, with trail 0x7F left out.
    std::string all;
    std::string allBack;  // what the whole text comes back as: "?" for each unassigned pair
    std::string assigned;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            all += pair;
            const Utf8Text utf8 = AnsiToUtf8(pair);
            ASSERT_FALSE(utf8.Raw().empty());
            // A whole "?" means the pair has no character. The long text then comes back with one
            // "?" for those two bytes.
            if (utf8.Raw() == "?") {
                allBack += '?';
                continue;
            }
            allBack += pair;
            assigned += pair;
            ASSERT_EQ(Utf8ToAnsi(utf8), pair) << "lead " << lead << " trail " << trail;
        }
    }
    EXPECT_GT(assigned.size(), 2u * 21000);  // GBK assigns nearly 22 000 characters
    // Converting all the pairs at once must give what converting each pair alone gave. The text is
    // far longer than any inner buffer.
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(assigned)), assigned);
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), allBack);
}

TEST(CodePageConversion, LongTextIsNeverTruncated) {
    // All euro signs: the UTF-8 form is three times as long as the input.
    const std::string euros(100000, '\x80');
    std::string expected;
    for (int i = 0; i < 100000; ++i) expected += "\xE2\x82\xAC";
    EXPECT_EQ(AnsiToUtf8(euros).Raw(), expected);
    EXPECT_EQ(Utf8ToAnsi(Utf8View(expected)), euros);

    // Invalid bytes each become one "?", however many there are.
    const std::string invalid(70000, '\xFF');
    // 0xFF is invalid in both directions, so each of the 70000 bytes becomes one "?".
    EXPECT_EQ(Utf8ToAnsi(Utf8View(invalid)), std::string(70000, '?'));
    EXPECT_EQ(AnsiToUtf8(invalid).Raw(), std::string(70000, '?'));
}

// A long text of pieces with known conversions in a random order, so that characters fall
// across every seam of the converter's inner buffers. Broken pieces are rare, so that long
// stretches between them reach those seams too.
struct Piece {
    const char* input;
    const char* expected;
};

// The fixed seed 11 makes the order the same each run. Each of the 200000 picks chooses a rare
// piece with chance 1 in 10000, about 20 in all. Both halves grow together, so result.second is
// always the exact conversion of result.first.
std::pair<std::string, std::string> Shuffled(const std::vector<Piece>& common, const std::vector<Piece>& rare) {
    std::mt19937 random(11);
    std::pair<std::string, std::string> result;
    for (int i = 0; i < 200000; ++i) {
        const bool pickRare = random() % 10000 == 0;
        const std::vector<Piece>& from = pickRare ? rare : common;
        const Piece& piece = from[random() % from.size()];
        result.first += piece.input;
        result.second += piece.expected;
    }
    return result;
}

TEST(CodePageConversion, CharactersAndBrokenSequencesAcrossInnerBuffers) {
    // "\xE4\xB8" "b" carries the following "b" so that a cut-short character is checked against
    // the byte after it.
    const auto [utf8, ansi] = Shuffled(
        {{"a", "a"}, {"\xE4\xB8\xAD", "\xD6\xD0"}, {"\xE2\x82\xAC", "\x80"}, {"\xC2\xB7", "\xA1\xA4"}},
        {{"\xF0\x9F\x98\x80", "?"},
         {"\xE4\xB8" "b", "?b"},
         {"\xED\xA0\x80", "???"},
         {"\xFF", "?"},
         {"\xC3\x80", "?"}});
    EXPECT_EQ(Utf8ToAnsi(Utf8View(utf8)), ansi);

    // "\x81 " is a lone lead byte before a space; the space must survive as its own character.
    const auto [ansiText, utf8Text] = Shuffled({{"a", "a"}, {"\xD6\xD0", "\xE4\xB8\xAD"}, {"\x80", "\xE2\x82\xAC"}},
                                               {{"\x81 ", "? "}, {"\xFF", "?"}, {"\xAA\xA1", "?"}});
    EXPECT_EQ(AnsiToUtf8(ansiText).Raw(), utf8Text);
}

TEST(CodePageConversion, ManyThreadsConvertAtOnce) {
    std::string ansi;
    for (int i = 0; i < 3000; ++i) ansi += "\xD6\xD0\xCE\xC4 text \x80\xFF\r\n";
    // The references are made once on one thread. Each of 8 threads then repeats both conversions
    // 20 times and compares. Each thread writes only its own slot in mismatches, so no lock is
    // needed.
    const Utf8Text utf8 = AnsiToUtf8(ansi);
    const std::string back = Utf8ToAnsi(utf8);

    constexpr int kThreads = 8;
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                if (AnsiToUtf8(ansi).Raw() != utf8.Raw()) ++mismatches[t];
                if (Utf8ToAnsi(utf8) != back) ++mismatches[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
    // The 0xFF byte in each line comes back as "?", so the threads also went through the
    // replacement path.
    EXPECT_NE(back.find('?'), std::string::npos);  // the FF byte
}

}  // namespace
}  // namespace seo

namespace seo {
namespace {

// A count started before the conversion tallies its replaced characters. A literal "?" in the
// input is not counted. Two Korean syllables count 2. A broken sequence of two bytes counts 1.
TEST(UnrepresentableCount, CountsTheCharactersThatBecameQuestionMarks) {
    struct Case {
        const char* name;
        std::string utf8;
        std::size_t characters;
    };
    const Case cases[] = {
        {"Chinese and ASCII", "\xE4\xB8\xAD\xE6\x96\x87 ok?", 0},
        {"an emoji", "a\xF0\x9F\x98\x80" "b", 1},
        {"Korean syllables", "\xED\x95\x9C\xEA\xB5\xAD", 2},
        {"a broken sequence", "x\xE4\xB8", 1},
        {"a stray continuation byte and 0xFF", "\x80y\xFF", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnrepresentableCount count;
        Utf8ToAnsi(Utf8View(c.utf8));
        EXPECT_EQ(count.Characters(), c.characters);
    }
}

// The inner count sees the two emoji while alive. The outer count shows them only after the inner
// one ends. A conversion with no count alive adds to none.
TEST(UnrepresentableCount, InnerCountsAddToTheOuterOneAndNothingCountsOutsideOne) {
    Utf8ToAnsi(Utf8View(std::string("\xF0\x9F\x98\x80")));  // no count alive: nothing to add to
    UnrepresentableCount outer;
    {
        UnrepresentableCount inner;
        Utf8ToAnsi(Utf8View(std::string("\xF0\x9F\x98\x80\xF0\x9F\x98\x80")));
        EXPECT_EQ(inner.Characters(), 2u);
        EXPECT_EQ(outer.Characters(), 0u);
    }
    EXPECT_EQ(outer.Characters(), 2u);
}

}  // namespace
}  // namespace seo
