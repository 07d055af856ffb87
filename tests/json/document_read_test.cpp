// Lifecycle, Parse and the read operations of the JSON document.
#include <gtest/gtest.h>

#include "json/json_document.h"

namespace seo {
namespace {

TEST(JsonDocumentParse, ServiceAnswerReadsItsMembers) {
    JsonDocument document = JsonDocument::Create();
    // Parse returns true for a plain JSON object, and its members read back by name.
    EXPECT_TRUE(document.Parse(R"({"str":"abc","ck":"x"})"));
    EXPECT_EQ(document.GetText("str"), "abc");
    EXPECT_EQ(document.GetText("ck"), "x");
    // The value lives in a script variable named da, and a path such as str is read as da.str.
    EXPECT_EQ(document.variableName, "da");
}

TEST(JsonDocumentParse, MissingAndNullMembers) {
    JsonDocument document = JsonDocument::Create();
    ASSERT_TRUE(document.Parse(R"({"n":null})"));
    // A missing member reads as empty in every form, while TypeOf gives kNull.
    EXPECT_EQ(document.GetText("missing"), "");
    EXPECT_EQ(document.TypeOf("missing"), JsonType::kNull);
    EXPECT_FALSE(document.HasMember("missing"));
    EXPECT_EQ(document.GetText("missing", true), "");
    EXPECT_EQ(document.GetMemberJson("missing"), "");

    EXPECT_EQ(document.GetText("n"), "");
    // A null member reads as empty text, yet as JSON it comes back as null.
    EXPECT_EQ(document.GetText("n", true), "null");
    EXPECT_EQ(document.GetMemberJson("n"), "null");
    EXPECT_EQ(document.TypeOf("n"), JsonType::kNull);
    // HasMember is false for a null member, just as for a missing one.
    EXPECT_FALSE(document.HasMember("n"));
}

// A number member as JSON, the text GetText gives and the double GetNumber gives.
struct NumberCase {
    const char* json;
    const char* text;
    double number;
};
// Text keeps up to 13 significant digits and switches to exponent form, with a sign and three
// exponent digits, for large or small magnitudes. For example, 123456789012345 reads as
// 1.234567890123e+014, while GetNumber keeps the full value.
constexpr NumberCase kNumbers[] = {
    {"42", "42", 42},
    {"0.5", "0.5", 0.5},
    {"1e21", "1e+021", 1e21},
    {"0.00001", "1e-005", 0.00001},
    {"0.3333333333333333", "0.3333333333333", 0.3333333333333333},
    {"-7", "-7", -7},
    {"123456789012345", "1.234567890123e+014", 123456789012345},
};

TEST(JsonDocumentParse, NumberMembersReadThroughPercentG) {
    for (const auto& c : kNumbers) {
        SCOPED_TRACE(c.json);
        JsonDocument document = JsonDocument::Create();
        // Each number becomes member v of an object.
        ASSERT_TRUE(document.Parse(Text("{\"v\":") + c.json + "}"));
        EXPECT_EQ(document.GetText("v"), c.text);
        EXPECT_EQ(document.GetNumber("v"), c.number);
        EXPECT_EQ(document.TypeOf("v"), JsonType::kNumber);
    }
}

TEST(JsonDocumentParse, NonFiniteNumbersReadAsScriptWritesThem) {
    JsonDocument document = JsonDocument::Create();
    // SetMemberJson evaluates its text as script, so 0/0 stores NaN, not a JSON value.
    document.SetMemberJson("nan", "0/0");
    document.SetMemberJson("inf", "1/0");
    document.SetMemberJson("ninf", "-1/0");
    // GetText uses script's own names for non-finite numbers rather than digits.
    EXPECT_EQ(document.GetText("nan"), "NaN");
    EXPECT_EQ(document.GetText("inf"), "Infinity");
    EXPECT_EQ(document.GetText("ninf"), "-Infinity");
}

// A script answer comes back as JSON text: what JSON cannot carry reads as JSON writes it
// (non-finite numbers as null) or is absent (functions, undefined members); a value with no
// JSON text at all (a function) reads as undefined.
TEST(JsonDocumentParse, ScriptAnswersComeBackAsTheirData) {
    JsonDocument document = JsonDocument::Create();
    // Unquoted names, a function, undefined and string concatenation make this answer script, not
    // JSON.
    ASSERT_TRUE(document.Parse("{nan:0/0, inf:1/0, f:function(){return 1}, u:undefined, s:'x'+1}"));
    EXPECT_EQ(document.ToJson(), R"({"nan":null,"inf":null,"s":"x1"})");
    EXPECT_EQ(document.TypeOf("nan"), JsonType::kNull);
    EXPECT_EQ(document.TypeOf("f"), JsonType::kNull);
    // A lone function has no JSON text: Parse fails and the value is undefined, which ToJson
    // writes as empty.
    EXPECT_FALSE(document.Parse("(function(){})"));
    EXPECT_EQ(document.ToJson(), "");
    // A string is evaluated once more, as the text it holds; what that gives comes back.
    EXPECT_TRUE(document.Parse("'[1,2+3]'"));
    EXPECT_EQ(document.ToJson(), "[1,5]");
    // Text crosses as UTF-8, whatever its code page.
    EXPECT_TRUE(document.Parse("{s:'\\u4e2d' + '\xD6\xD0'}"));
    EXPECT_EQ(document.GetText("s"), "\xD6\xD0\xD6\xD0");
}

// Texts that do not give a usable value: Parse is false and the value is null, or
// undefined for the empty text.
struct FailedCase {
    // The text given to Parse and what ToJson gives afterwards.
    const char* text;
    const char* toJson;
};
// A null result fails just like broken text. Of these rows, only the empty text and undefined
// leave the value undefined.
constexpr FailedCase kFailedParses[] = {
    {"<html><body>502 Bad Gateway</body></html>", "null"},
    {R"({"str":"abc","ck":)", "null"},
    {"", ""},
    {"null", "null"},
    {R"("abc")", "null"},  // a string literal is run again: abc is an unknown name
    {"undefined", ""},
};

TEST(JsonDocumentParse, TextsThatFail) {
    for (const auto& c : kFailedParses) {
        SCOPED_TRACE(c.text);
        JsonDocument document = JsonDocument::Create();
        EXPECT_FALSE(document.Parse(c.text));
        EXPECT_EQ(document.GetText("str"), "");
        EXPECT_EQ(document.GetText("str", true), "");
        // TypeOf is kOther here, not the kNull of a missing member, because reading a member of
        // null or undefined fails as script.
        EXPECT_EQ(document.TypeOf("str"), JsonType::kOther);
        EXPECT_FALSE(document.HasMember("str"));
        // GetNumber falls back to 0 when the read fails.
        EXPECT_EQ(document.GetNumber("str"), 0);
        EXPECT_EQ(document.ToJson(), c.toJson);
    }
}

// Any expression is accepted; a string literal is evaluated twice.
struct ExpressionCase {
    const char* text;
    const char* toJson;
};
// Comments and unquoted names are accepted, and a quoted "1+2" is evaluated again to give 3.
// Whitespace around tokens does not reach the compact ToJson output.
constexpr ExpressionCase kExpressions[] = {
    {"{str:'single', /* comment */ ck:1}", R"({"str":"single","ck":1})"},
    {R"("1+2")", "3"},
    {R"("[1,2]")", "[1,2]"},
    {"[1,2].concat([3])", "[1,2,3]"},
    {"true", "true"},
    {" \r\n{\"a\" : [ 1 , {\"b\":null} ] }\n", R"({"a":[1,{"b":null}]})"},
};

TEST(JsonDocumentParse, TextsAreEvaluatedAsExpressions) {
    for (const auto& c : kExpressions) {
        SCOPED_TRACE(c.text);
        JsonDocument document = JsonDocument::Create();
        EXPECT_TRUE(document.Parse(c.text));
        EXPECT_EQ(document.ToJson(), c.toJson);
    }
}

TEST(JsonDocumentParse, ArrayAnswer) {
    JsonDocument document = JsonDocument::Create();
    ASSERT_TRUE(document.Parse("[1,2]"));
    EXPECT_EQ(document.GetText("[0]"), "1");    // through the text kind
    EXPECT_EQ(document.GetNumber("[0]"), 0);    // the dot join gives da.[0]
    // da.[0] is not script, so TypeOf falls to kOther.
    EXPECT_EQ(document.TypeOf("[0]"), JsonType::kOther);
    // With no path, TypeOf reports the kind of the whole value.
    EXPECT_EQ(document.TypeOf(), JsonType::kArray);
}

TEST(JsonDocumentParse, NewDocumentHoldsAnEmptyObject) {
    JsonDocument document = JsonDocument::Create();
    // A new document starts as an empty object.
    EXPECT_EQ(document.ToJson(), "{}");
    EXPECT_EQ(document.TypeOf(""), JsonType::kObject);
    EXPECT_EQ(document.TypeOf("."), JsonType::kOther);  // da.. is not script
}

TEST(JsonDocumentParse, TypeOfEachKind) {
    JsonDocument document = JsonDocument::Create();
    ASSERT_TRUE(document.Parse(R"({"s":"x","n":1,"o":{},"a":[],"b":true,"z":null})"));
    EXPECT_EQ(document.TypeOf("s"), JsonType::kString);
    EXPECT_EQ(document.TypeOf("n"), JsonType::kNumber);
    EXPECT_EQ(document.TypeOf("o"), JsonType::kObject);
    EXPECT_EQ(document.TypeOf("a"), JsonType::kArray);
    // A boolean has no kind of its own and reports kOther.
    EXPECT_EQ(document.TypeOf("b"), JsonType::kOther);
    EXPECT_EQ(document.TypeOf("z"), JsonType::kNull);
    // A path may reach a string's length, which is a number.
    EXPECT_EQ(document.TypeOf("s.length"), JsonType::kNumber);
    EXPECT_EQ(document.GetText("b"), "true");
    // GetNumber of a boolean gives -1.
    EXPECT_EQ(document.GetNumber("b"), -1);
}

TEST(JsonDocumentParse, ParsingAgainClearsTheFirstValueAndItsGlobals) {
    JsonDocument document = JsonDocument::Create();
    // The comma expression assigns a global before giving the object.
    ASSERT_TRUE(document.Parse("(leaked=5, {\"a\":1})"));
    // The answer ran in the helper: its globals never reach the document at all.
    EXPECT_EQ(document.engine->EvalText("typeof leaked"), "undefined");
    EXPECT_EQ(document.GetText("a"), "1");
    // A second Parse replaces the value entirely, so member a of the first answer is gone.
    EXPECT_TRUE(document.Parse(R"({"b":2})"));
    EXPECT_EQ(document.GetText("a"), "");
    EXPECT_EQ(document.GetText("b"), "2");
    EXPECT_EQ(document.engine->EvalText("typeof leaked"), "undefined");

    // A failed Parse leaves null, not the previous value.
    EXPECT_FALSE(document.Parse("not json at all"));
    EXPECT_FALSE(document.HasMember("b"));
    EXPECT_EQ(document.ToJson(), "null");
}

TEST(JsonDocumentParse, ChineseAnswerRoundTripsInCodePage936) {
    const Text article = "\xD6\xD0\xCE\xC4\xC4\xDA\xC8\xDD\\n\xB5\xDA\xB6\xFE\xD0\xD0";  // 中文内容\n第二行
    const Text report = "\xD4\xAD\xB4\xB4\xB6\xC8 85%";                                     // 原创度 85%
    JsonDocument document = JsonDocument::Create();
    // The two byte texts go into the answer as they are, unescaped.
    ASSERT_TRUE(document.Parse("{\"str\":\"" + article + "\",\"ck\":\"" + report + "\"}"));
    // The backslash-n pair of the answer is one line feed once evaluated.
    EXPECT_EQ(document.GetText("str"), "\xD6\xD0\xCE\xC4\xC4\xDA\xC8\xDD\n\xB5\xDA\xB6\xFE\xD0\xD0");
    EXPECT_EQ(document.GetText("ck"), report);
    // As JSON the string keeps its quotes and its escape pair, unchanged from the answer.
    EXPECT_EQ(document.GetText("str", true), "\"" + article + "\"");
    // Escaped characters come back in code page 936 as well.
    ASSERT_TRUE(document.Parse(R"({"str":"\u4e2d\u6587"})"));
    EXPECT_EQ(document.GetText("str"), "\xD6\xD0\xCE\xC4");
}

TEST(JsonDocumentCopy, SeesChangesAndKeepsTheEngineAlive) {
    JsonDocument document = JsonDocument::Create();
    ASSERT_TRUE(document.Parse(R"({"a":1})"));
    // Copy shares the engine, so a write through either handle shows in the other.
    JsonDocument copy = document.Copy();
    EXPECT_EQ(copy.engine, document.engine);
    document.SetMember("b", "two");
    EXPECT_EQ(copy.GetText("b"), "two");
    copy.SetMemberNumber("a", 3);
    EXPECT_EQ(document.GetNumber("a"), 3);
    // Destroy clears only this handle's engine and variable name; the copy still holds the engine
    // and reads the value.
    document.Destroy();
    EXPECT_FALSE(document.engine);
    EXPECT_EQ(document.variableName, "");
    EXPECT_EQ(copy.ToJson(), R"({"a":3,"b":"two"})");
}

TEST(JsonDocumentWithoutEngine, AnswersEveryReadWithTheEmptyValue) {
    // A default-constructed document has no engine, so Parse fails and every read gives the empty
    // value.
    JsonDocument document;
    EXPECT_FALSE(document.Parse(R"({"a":1})"));
    EXPECT_EQ(document.GetText("a"), "");
    EXPECT_EQ(document.GetText("a", true), "");
    EXPECT_EQ(document.GetNumber("a"), 0);
    EXPECT_FALSE(document.HasMember("a"));
    EXPECT_EQ(document.TypeOf(), JsonType::kOther);
    EXPECT_EQ(document.TypeOf("a"), JsonType::kOther);
    EXPECT_EQ(document.ToJson(), "");
    EXPECT_EQ(document.Count(), 0);
    // GetKeys empties the list even without an engine.
    TextArray keys({"old"});
    EXPECT_EQ(document.GetKeys(keys), 0);
    EXPECT_EQ(keys.Count(), 0);
}

TEST(JsonDocumentParse, TwentyMegabyteAnswerParsesWithinTheProductionLimits) {
    Text article;
    // 20u << 20 is 20971520 bytes, reserved up front so building the answer does not keep
    // reallocating.
    article.reserve(20u << 20);
    const Text line = "\xD6\xD0\xCE\xC4\xC4\xDA\xC8\xDD abc\\n";  // 中文内容 abc\n
    while (article.size() < (20u << 20)) article += line;
    JsonDocument document = JsonDocument::Create();
    ASSERT_TRUE(document.Parse("{\"str\":\"" + article + "\",\"ck\":\"ok\"}"));
    const Text text = document.GetText("str");
    // Evaluating turns the backslash-n pair into one line feed, so each 14-byte line shrinks to 13
    // bytes. The text length is the number of lines times 13.
    EXPECT_EQ(text.size(), article.size() / line.size() * (line.size() - 1));
    EXPECT_EQ(text.substr(0, 13), "\xD6\xD0\xCE\xC4\xC4\xDA\xC8\xDD abc\n");
    EXPECT_EQ(document.GetText("ck"), "ok");
    // kNone shows that neither the time nor the memory limit stopped this parse.
    EXPECT_EQ(document.engine->LastFailure(), ScriptFailure::kNone);
}

}  // namespace
}  // namespace seo
