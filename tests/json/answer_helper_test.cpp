// The answer helper: the form its value travels in, and that it evaluates an answer exactly as
// the same evaluation in this process does.
#include <gtest/gtest.h>

#include "json/answer_process.h"
#include "json/answer_value.h"

namespace seo {
namespace {

TEST(AnswerValueForm, RoundTrips) {
    AnswerValue value;
    value.json = Utf8Text(std::string("{\"a\":\"\xE4\xB8\xAD\\n\"}"));
    std::optional<AnswerValue> back = DecodeAnswerValue(EncodeAnswerValue(value));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->failure, ScriptFailure::kNone);
    EXPECT_EQ(back->json.Raw(), value.json.Raw());

    // A lone surrogate stands in three bytes, as the engine writes it.
    value.json = Utf8Text(std::string("[\"\xED\xA0\x80\",\"\xF0\x9F\x98\x80\"]"));
    back = DecodeAnswerValue(EncodeAnswerValue(value));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->json.Raw(), value.json.Raw());

    value.json = Utf8Text();  // undefined
    back = DecodeAnswerValue(EncodeAnswerValue(value));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->json.Raw(), "");

    value.failure = ScriptFailure::kTimeLimit;
    value.message = Utf8Text(std::string("RangeError: execution timeout\n2"));
    back = DecodeAnswerValue(EncodeAnswerValue(value));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->failure, ScriptFailure::kTimeLimit);
    EXPECT_EQ(back->message.Raw(), value.message.Raw());
    EXPECT_EQ(back->json.Raw(), "null");  // after a failure the value is null
}

TEST(AnswerValueForm, MalformedRepliesAreRefused) {
    const char* const replies[] = {
        "", "0", "0 0", "0 \n{}", "9 0\n{}", "0 x\n{}", "0 5\nab", "0 -1\n{}", "00 0\n{}", "0 1 \n{}",
        // JSON the helper's encoder never writes: overlong forms (of a quote, a NUL), a stray
        // continuation byte, a cut sequence, a code point past U+10FFFF.
        "0 0\n[\"\xC0\xA2,1]\"]", "0 0\n\"\xE0\x80\xA2\"", "0 0\n\"\xC0\x80\"", "0 0\n\"\x80\"",
        "0 0\n\"\xE4\xB8\"", "0 0\n\"\xF4\x90\x80\x80\"",
    };
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        EXPECT_FALSE(DecodeAnswerValue(reply));
    }
}

struct SameCase {
    const char* answer;
    ScriptFailure failure;
    const char* json;
};
const SameCase kSame[] = {
    {"{str:'a'+'b', ck:1}", ScriptFailure::kNone, R"({"str":"ab","ck":1})"},
    {"'[1,2]'", ScriptFailure::kNone, "[1,2]"},
    {"undefined", ScriptFailure::kNone, ""},
    {"(function(){})", ScriptFailure::kNone, ""},
    {"<html>", ScriptFailure::kScriptError, "null"},
    {"(function(){var a={};a.a=a;return a})()", ScriptFailure::kScriptError, "null"},  // a cycle
    {"(function(){for(;;){}})()", ScriptFailure::kTimeLimit, "null"},
};

// The production limits: the helper's deadline is in wall-clock time, and a busy machine must
// not end a benign answer there.
TEST(AnswerHelper, GivesWhatTheSameEvaluationGivesHere) {
    const ScriptLimits limits;
    for (const SameCase& c : kSame) {
        SCOPED_TRACE(c.answer);
        const AnswerValue here = EvaluateAnswer(c.answer, "da", limits);
        const AnswerValue apart = EvaluateAnswerApart(c.answer, "da", limits);
        EXPECT_EQ(here.failure, c.failure);
        EXPECT_EQ(here.json.Raw(), c.json);
        EXPECT_EQ(apart.failure, c.failure);
        EXPECT_EQ(apart.json.Raw(), c.json);
        // A time limit may be the helper's deadline, whose message is its own.
        if (c.failure != ScriptFailure::kTimeLimit) {
            EXPECT_EQ(apart.message.Raw(), here.message.Raw());
        }
    }
}

}  // namespace
}  // namespace seo
