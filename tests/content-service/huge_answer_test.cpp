// The huge answer's body, made piece by piece: the same bytes whatever the pieces, and for the
// plain answer the bytes it always had.
#include "huge_answer.h"

#include "json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace seo::service {
namespace {

// The whole body at once: its head, the sentence as often as it fits whole, dots, its tail.
std::string WholeBody(std::size_t size) {
    const std::string head = "{\"str\":\"";
    const std::string tail = "\",\"ck\":\"原创度：0.00%（超长回答）\"}";
    const std::string sentence = "这是一段用来测试超长回答的文字。";
    // Sizes smaller than head plus tail are raised to that minimum. So size 0 gives just head and
    // tail, and the table expects body.Size() to be that length rather than 0.
    if (size < head.size() + tail.size()) size = head.size() + tail.size();
    const std::size_t filler = size - head.size() - tail.size();
    std::string body = head;
    // Whole sentences come first. The remainder is shorter than one sentence's bytes and is filled
    // with dots, so the body has exactly size bytes.
    for (std::size_t i = 0; i < filler / sentence.size(); ++i) body += sentence;
    body.append(filler % sentence.size(), '.');
    return body + tail;
}

// Each call asks for the piece that starts at the current length. With small pieces the borders
// fall inside a sentence, and even inside a multi-byte character.
std::string InPieces(const HugeAnswerBody& body, std::size_t pieceBytes) {
    std::string all;
    while (all.size() < body.Size()) body.AppendPiece(all.size(), pieceBytes, all);
    return all;
}

TEST(HugeAnswerBody, PlainBytesOfEverySizeInAnyPiecesTable) {
    struct Case { std::size_t size; std::size_t pieceBytes; };
    // The sizes sit around head plus tail and around piece sizes. Pieces of 1, 3, 5, 48, 4099 and
    // 65536 bytes put the piece borders at many different offsets.
    constexpr Case kCases[] = {
        {0, 1}, {1, 7}, {77, 5}, {78, 3}, {125, 1}, {126, 1000}, {1000, 48},
        {65536, 65536}, {65537, 65536}, {200001, 65536}, {200001, 4099}, {3000001, 65536},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.size) + " in pieces of " + std::to_string(c.pieceBytes));
        const HugeAnswerBody body(c.size, JsonEscaping::Utf8);
        const std::string expected = WholeBody(c.size);
        EXPECT_EQ(body.Size(), expected.size());
        EXPECT_EQ(InPieces(body, c.pieceBytes), expected);
    }
}

// From offset 990 of 1000, a request for 65536 bytes gets only the last 10. A request at offset
// 1000 gets nothing.
TEST(HugeAnswerBody, APieceReachesNoFurtherThanTheEnd) {
    const HugeAnswerBody body(1000, JsonEscaping::Utf8);
    std::string piece;
    body.AppendPiece(990, 65536, piece);
    EXPECT_EQ(piece, WholeBody(1000).substr(990));
    piece.clear();
    body.AppendPiece(1000, 10, piece);
    EXPECT_EQ(piece, "");
}

// With Ascii escaping, every byte must be below 0x80. The size is not checked for size 0, because
// the smallest body is head plus tail.
TEST(HugeAnswerBody, EscapedBodyIsAsciiJsonOfTheSetSize) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{300}, std::size_t{100003}}) {
        SCOPED_TRACE(size);
        const HugeAnswerBody body(size, JsonEscaping::Ascii);
        const std::string all = InPieces(body, 4096);
        if (size > 0) {
            EXPECT_EQ(all.size(), size);
        }
        for (const char c : all) ASSERT_LT(static_cast<unsigned char>(c), 0x80u);
        const auto value = service_test::ParseJson(all);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->Member("ck")->text, "原创度：0.00%（超长回答）");
        const std::string& str = value->Member("str")->text;
        if (size == 0) {
            EXPECT_EQ(str, "");
        } else {
            EXPECT_EQ(str.rfind("这是一段用来测试超长回答的文字。这是", 0), 0u) << str.substr(0, 60);
        }
    }
}

}  // namespace
}  // namespace seo::service
