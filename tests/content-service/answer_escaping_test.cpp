// --escape-unicode: JSON answers in ASCII, as a web language writes them, meaning the same.
#include "json_reader.h"
#include "json_text.h"
#include "raw_http.h"
#include "support/service_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace seo::service_test {
namespace {

using service::EscapeJson;
using service::JsonEscaping;

// Passes only when every byte is below 0x80 and every slash follows a backslash. "a\/b" passes,
// while "a/b" fails at its slash, as does a slash at index 0.
bool IsAsciiWithEscapedSlashes(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
        if (text[i] == '/' && (i == 0 || text[i - 1] != '\\')) return false;
    }
    return true;
}

TEST(EscapeJson, BytesTable) {
    struct Case { const char* name; std::string json; std::string escaped; };
    const Case kCases[] = {
        {"ASCII stays", R"({"a":"b c\n\"\\"})", R"({"a":"b c\n\"\\"})"},
        {"slash", R"("a/b//")", R"("a\/b\/\/")"},
        {"escaped backslash before a slash", R"("\\/")", R"("\\\/")"},
        {"two-byte character", "\"é\"", R"("\u00e9")"},
        {"Chinese, lower-case hex", "\"签名\"", R"("\u7b7e\u540d")"},
        {"full-width punctuation", "\"：，\"", R"("\uff1a\uff0c")"},
        {"beyond the basic plane, a surrogate pair", "\"😀\"", R"("\ud83d\ude00")"},
        {"last code point", "\"\xF4\x8F\xBF\xBF\"", R"("\udbff\udfff")"},
        {"line separator written raw", "\"\xE2\x80\xA8\"", R"("\u2028")"},
        {"stray byte", "\"\xFF\"", R"("\ufffd")"},
        {"overlong slash", "\"\xC0\xAF\"", R"("\ufffd\ufffd")"},
        {"encoded surrogate", "\"\xED\xA0\x80\"", R"("\ufffd\ufffd\ufffd")"},
        {"cut sequence", "\"\xE4\xB8\"", R"("\ufffd\ufffd")"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EscapeJson(c.json, JsonEscaping::Ascii), c.escaped);
        EXPECT_EQ(EscapeJson(c.json, JsonEscaping::Utf8), c.json);
    }
}

TEST(EscapeJson, AnswersDecodeToTheSameValue) {
    const std::vector<std::string> kTexts = {
        "由于 fine", "a/b\\/c </script>", "😀 U+1F600 and 𠀀", "\\n stays a pair\r\nCR LF",
        "\"quoted\" \\ back", "\xE2\x80\xA8\xE2\x80\xA9", "原创度：33.33%（与原文重合 66.67%，替换词语 2 处）", "",
    };
    for (const auto& text : kTexts) {
        SCOPED_TRACE(text);
        // A rewrite answer and an error answer are built from each text. Either one, once escaped,
        // must be all ASCII and parse to the same value as the unescaped form.
        for (const std::string& json : {service::RewriteAnswer(text, "原创度：" + text),
                                        service::ErrorAnswer("bad_payload", text)}) {
            const std::string escaped = EscapeJson(json, JsonEscaping::Ascii);
            EXPECT_TRUE(IsAsciiWithEscapedSlashes(escaped)) << escaped;
            const auto plain = ParseJson(json);
            ASSERT_TRUE(plain.has_value()) << json;
            EXPECT_EQ(ParseJson(escaped), plain) << escaped;
        }
    }
}

// The same requests to a plain and to an escaping service, mode by mode: each JSON answer comes
// back in ASCII and means what the plain one means, under the same status and headers.
TEST(EscapeUnicode, EveryJsonAnswerOnTheWireMeansTheSameTable) {
    // Swaps the 8 bytes of "/api.php" for "/other.php", keeping the signed body.
    std::string wrongPath = SignedFormRequest("因为");
    wrongPath.replace(wrongPath.find("/api.php"), 8, "/other.php");
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string request;
        // The byte counts before and after the JSON in the body, stripped so that only the JSON is
        // parsed and compared.
        std::size_t cutFront, cutBack;  // what wraps the JSON
    };
    const Case kCases[] = {
        {"rewrite", {}, SignedFormRequest("因为 a/b 😀\\n好"), 0, 0},
        {"upload", {}, UploadRequest("a.txt", "中文文章/因为 𠀀"), 0, 0},
        {"bad signature", {}, FormRequest(FormBody(Base64("x"), "0")), 0, 0},
        {"bad payload", {}, FormRequest(FormBody("%%%", SignatureOf("%%%"))), 0, 0},
        {"GET of the interface", {}, GetRequest("/api.php"), 0, 0},
        {"POST elsewhere", {}, wrongPath, 0, 0},
        {"no-str", {"--fault", "no-str"}, SignedFormRequest("因为 a/b"), 0, 0},
        {"error-status", {"--fault", "error-status"}, SignedFormRequest("因为 a/b"), 0, 0},
        {"script", {"--fault", "script"}, SignedFormRequest("因为 a/b"), 1, 1},
        {"bom", {"--fault", "bom"}, SignedFormRequest("因为 a/b"), 3, 0},
        {"forbidden", {"--fault", "forbidden"}, SignedFormRequest("因为"), 0, 0},
        {"quota", {"--fault", "quota"}, SignedFormRequest("因为"), 0, 0},
        {"maintenance", {"--fault", "maintenance"}, SignedFormRequest("因为"), 0, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> escapedArguments = c.arguments;
        escapedArguments.push_back("--escape-unicode");
        ServiceProcess plainService(c.arguments);
        ServiceProcess escapedService(escapedArguments);
        ASSERT_GT(plainService.Port(), 0);
        ASSERT_GT(escapedService.Port(), 0);
        const Reply plain = Exchange(plainService.Port(), c.request);
        const Reply escaped = Exchange(escapedService.Port(), c.request);
        ASSERT_TRUE(plain.complete && escaped.complete);
        EXPECT_EQ(escaped.status, plain.status);
        EXPECT_EQ(escaped.headers.at("content-type"), "application/json; charset=utf-8");
        EXPECT_EQ(escaped.headers.count("retry-after"), plain.headers.count("retry-after"));
        // The wrapping bytes in front must match. The trailing ones are only cut, not compared.
        EXPECT_EQ(escaped.body.substr(0, c.cutFront), plain.body.substr(0, c.cutFront));
        const auto inner = [&c](const std::string& body) {
            return body.substr(c.cutFront, body.size() - c.cutFront - c.cutBack);
        };
        EXPECT_TRUE(IsAsciiWithEscapedSlashes(inner(escaped.body))) << escaped.body;
        const auto plainValue = ParseJson(inner(plain.body));
        ASSERT_TRUE(plainValue.has_value()) << plain.body;
        // Each case's answer must contain something to escape; otherwise the check below would
        // pass without testing anything.
        EXPECT_NE(inner(plain.body), inner(escaped.body)) << "nothing was escaped";
        EXPECT_EQ(ParseJson(inner(escaped.body)), plainValue) << escaped.body;
    }
}

TEST(EscapeUnicode, RewriteAnswerBytes) {
    ServiceProcess service({"--escape-unicode"});
    ASSERT_GT(service.Port(), 0);
    const Reply reply = Exchange(service.Port(), SignedFormRequest("因为 a/b 😀"));
    ASSERT_TRUE(reply.complete);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body.substr(0, reply.body.find(",\"ck\":")), R"({"str":"\u7531\u4e8e a\/b \ud83d\ude00")");
    EXPECT_EQ(reply.body.substr(reply.body.find(",\"ck\":"), 31), R"(,"ck":"\u539f\u521b\u5ea6\uff1a)");
    // Decoded, str is the rewritten text, with 因为 replaced by 由于.
    EXPECT_EQ(JsonMember(reply.body, "str"), "由于 a/b 😀");
}

}  // namespace
}  // namespace seo::service_test
