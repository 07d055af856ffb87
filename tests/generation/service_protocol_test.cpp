/*
 * Checks byte for byte the two requests sent to the rewriting service. The first is a form-encoded
 * rewrite body: FoldLineBreaks, then EncodePayload, then SignPayload, joined by BuildRewriteBody.
 * The second is a multipart upload body from BuildUploadBody. Every expected string and length is
 * pinned, so a change to a constant, separator or escape fails here. The line-break folding
 * helpers are tested apart, and a last test builds both bodies from eight threads at once.
 */
#include "generation/service_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace seo {
namespace {

Bytes BytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

const std::string kAccount = "api\xB5\xC4\xD5\xCA\xBA\xC5";  // api的帐号
// Each part line of the upload body is Boundary() with two more leading dashes, so it is 40 bytes.
const std::string kDelimiter = "------WebKitFormBoundaryB7BfOcAAFtzC33eK";

TEST(ServiceProtocolConstants, HoldTheirExactBytes) {
    EXPECT_EQ(ServiceEndpointFor("h.d:8080"), "http://h.d:8080/api.php");
    EXPECT_EQ(SignatureSalt(), "kev\xD5\xBC hollow\xD1\xF9\xB1\xBE");  // kev占 hollow样本
    EXPECT_EQ(SignatureSalt().size(), 16u);
    EXPECT_EQ(AccountText(), kAccount);
    EXPECT_EQ(AccountText().size(), 9u);
    EXPECT_EQ(Boundary(), "----WebKitFormBoundaryB7BfOcAAFtzC33eK");
    EXPECT_EQ(Boundary().size(), 38u);
    // 85 bytes: 43 of "Content-Type:multipart/form-data; boundary=", the 38-byte boundary and two
    // CRLF pairs.
    EXPECT_EQ(UploadHeaderText(),
              "Content-Type:multipart/form-data; boundary=----WebKitFormBoundaryB7BfOcAAFtzC33eK\r\n\r\n");
    EXPECT_EQ(UploadHeaderText().size(), 85u);
}

// Each row: the article as typed, its payload, and the MD5 (computed with md5sum) of the
// salt's 16 bytes followed by that payload.
struct RewriteCase {
    const char* name;
    std::string article;
    std::string payload;
    std::string signature;
};

// The payload column is Base64 of the folded article, with '+' and '/' left as they are, not
// percent-escaped. "?\?>" is written that way so the two question marks do not read as a trigraph,
// giving bytes 3F 3F 3E.
const std::vector<RewriteCase> kRewriteTable = {
    {"abc", "abc", "YWJj", "040ff9e7c9d81b8b3eb00b12a7459b8b"},
    {"line break folds to backslash n", "a\r\nb", "YVxuYg==", "498cdc0e5de0b1b6522ca66f6420f246"},
    {"plus sign stays unescaped", "?\?>", "Pz8+", "39542740d9c8f75bb7e569d065f745a2"},
    {"slash stays unescaped", "???", "Pz8/", "db3fb7b297483f7bfb72e5e3aa6fc584"},
    {"empty article", "", "", "ebed8c9d4b46a1f1aa81a7fee48bb833"},
};

TEST(RewriteRequest, BodyIsExactBytes) {
    for (const auto& c : kRewriteTable) {
        SCOPED_TRACE(c.name);
        const Text payload = EncodePayload(FoldLineBreaks(c.article));
        EXPECT_EQ(payload, c.payload);
        const Text signature = SignPayload(payload);
        EXPECT_EQ(signature, c.signature);
        const Text body = BuildRewriteBody(payload, signature);
        EXPECT_EQ(body, "id=vip&user=" + kAccount + "&str=" + c.payload + "&num=1&sign=" + c.signature);
        // The fixed part is 70 bytes: "id=vip&user=" (12), the 9-byte account, "&str=" (5),
        // "&num=1&sign=" (12) and the 32 hex digits of the signature.
        EXPECT_EQ(body.size(), 70 + c.payload.size());
    }
}

TEST(RewriteRequest, ChineseArticleIsSentAsUtf8) {
    // 中文 in code page 936 is E4 B8 AD E6 96 87 in UTF-8.
    EXPECT_EQ(EncodePayload("\xD6\xD0\xCE\xC4"), "5Lit5paH");
}

struct LineBreakCase {
    const char* name;
    std::string input;
    std::string expected;
};

// Only a CR directly followed by LF becomes backslash n. The scan moves over two-byte characters
// whole, so a trail byte never starts a pair. 0x80 counts as one byte alone, and a lead byte with
// nothing after it is copied as it is.
TEST(FoldLineBreaks, FoldsOnlyCrLfPairs) {
    const LineBreakCase cases[] = {
        {"empty", "", ""},
        {"pair", "a\r\nb", "a\\nb"},
        {"lone CR and lone LF stay", "a\rb\nc", "a\rb\nc"},
        {"LF CR is no pair", "\n\r", "\n\r"},
        {"CR before a pair", "\r\r\n", "\r\\n"},
        {"pairs in a row", "\r\n\r\n", "\\n\\n"},
        {"after a two-byte character", "\xD6\xD0\r\n", "\xD6\xD0\\n"},
        {"after the one-byte euro sign", "\x80\r\n", "\x80\\n"},
        {"lone lead byte at the end", "a\x81", "a\x81"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FoldLineBreaks(c.input), c.expected);
    }
}

// The reverse walk also steps over two-byte characters, so 0x5C as the trail of 0xD5 is no
// backslash. A doubled backslash is no escape: the first is copied and the second, with its n,
// still unfolds.
TEST(UnfoldLineBreaks, UnfoldsOnlyBackslashLowerN) {
    const LineBreakCase cases[] = {
        {"empty", "", ""},
        {"backslash n", "x\\ny", "x\r\ny"},
        {"backslash t stays", "x\\ty", "x\\ty"},
        {"capital N stays", "x\\Ny", "x\\Ny"},
        {"trailing backslash stays", "x\\", "x\\"},
        {"double backslash then n", "\\\\n", "\\\r\n"},
        // 0xD5 0x5C is one character: its second byte is no backslash.
        {"second byte of a character", "\xD5\\n", "\xD5\\n"},
        {"after the one-byte euro sign", "\x80\\n", "\x80\r\n"},
        {"lone lead byte at the end", "\\n\xFE", "\r\n\xFE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UnfoldLineBreaks(c.input), c.expected);
    }
}

// Builds the expected upload: a "num" part holding 1 and a "file" part holding the name and bytes
// as given. Each part opens with the delimiter line, and the body closes with the delimiter and
// "--", for 263 fixed bytes in all.
std::string ExpectedUploadBody(const std::string& name, const std::string& file) {
    return kDelimiter + "\r\n" +
           "Content-Disposition: form-data; name=\"num\"\r\n"
           "\r\n"
           "1\r\n" +
           kDelimiter + "\r\n" + "Content-Disposition: form-data; name=\"file\"; filename=\"" + name +
           "\"\r\n"
           "Content-Type: text/plain\r\n"
           "\r\n" +
           file + "\r\n" + kDelimiter + "--";
}

TEST(UploadRequest, BodyOfASmallFile) {
    const Bytes body = BuildUploadBody("a.txt", BytesOf("hi"));
    ASSERT_EQ(body.size(), 270u);
    // The 188 fixed bytes before filename's value put the five-byte name at offsets 188 to 192,
    // between quotes at 187 and 193.
    EXPECT_EQ(std::string(body.begin() + 188, body.begin() + 193), "a.txt");  // bytes 189 to 193
    EXPECT_EQ(body[187], '"');
    EXPECT_EQ(body[193], '"');
    // The last 46 bytes: the two file bytes, CRLF, the 40-byte delimiter and the closing "--".
    EXPECT_EQ(std::string(body.end() - 46, body.end()), "hi\r\n" + kDelimiter + "--");
    EXPECT_EQ(body, BytesOf(ExpectedUploadBody("a.txt", "hi")));
}

TEST(UploadRequest, BodyOfAnEmptyFile) {
    const Bytes body = BuildUploadBody("a.txt", Bytes());
    EXPECT_EQ(body.size(), 268u);
    const std::string text(body.begin(), body.end());
    EXPECT_NE(text.find("Content-Type: text/plain\r\n\r\n\r\n" + kDelimiter + "--"), std::string::npos);
    EXPECT_EQ(body, BytesOf(ExpectedUploadBody("a.txt", "")));
}

TEST(UploadRequest, FileBytesAndNameGoOutUnchanged) {
    const std::string file("\x00\xFF\r\n\x00", 5);
    const std::string name = "\xD6\xD0\xCE\xC4\".txt";  // 中文".txt: the quote is not escaped
    const Bytes body = BuildUploadBody(name, BytesOf(file));
    EXPECT_EQ(body.size(), 263 + name.size() + file.size());
    EXPECT_EQ(body, BytesOf(ExpectedUploadBody(name, file)));
}

// The reference bodies are built once before the threads start and only read afterwards. Each
// thread counts into its own slot of mismatches, so no counter is shared.
TEST(ServiceProtocol, ManyThreadsBuildBodiesAtOnce) {
    std::string article;
    for (int i = 0; i < 200; ++i) article += "\xD6\xD0\xCE\xC4 text\r\n";
    const Text payload = EncodePayload(FoldLineBreaks(article));
    const Text body = BuildRewriteBody(payload, SignPayload(payload));
    const Bytes upload = BuildUploadBody("a.txt", BytesOf(article));

    constexpr int kThreads = 8;
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                const Text p = EncodePayload(FoldLineBreaks(article));
                if (BuildRewriteBody(p, SignPayload(p)) != body) ++mismatches[t];
                if (BuildUploadBody("a.txt", BytesOf(article)) != upload) ++mismatches[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace seo
