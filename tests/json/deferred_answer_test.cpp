// An answer that is a plain JSON object is decoded only when a call needs the engine to hold
// it; until then its string members are read from its text. Each case runs twice, once
// through a document that waits and once through one whose memory cap makes every answer
// decode at once, and the two must read alike.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "json/json_document.h"
#include "text/text_array.h"
#include "text/text_ops.h"

namespace seo {
namespace {

// Too little room for an answer to wait (it must leave room for its decoding); enough to
// decode the small answers here.
ScriptLimits DecodedAtOnce() {
    ScriptLimits limits;
    limits.memoryBytes = std::size_t{1} << 20;
    return limits;
}

const std::vector<Text> kMembers = {"str", "ck", "s", "n", "o", "missing", "__proto__", "constructor", "length"};

// Parse, then one read of one member on a document of its own, so that each read is the first.
struct Reading {
    bool parsed;
    bool waited;
    Text text;
    bool operator==(const Reading&) const = default;
};

Reading ReadOnce(const Text& answer, const Text& member, const ScriptLimits& limits) {
    JsonDocument document = JsonDocument::Create(limits);
    Reading reading{};
    reading.parsed = document.Parse(answer);
    reading.waited = document.engine->HoldsUndecodedAnswer();
    reading.text = document.GetText(member);
    document.Destroy();
    return reading;
}

// Whether every member reads alike both ways; returns whether the answer waited.
bool ExpectReadsAlike(const Text& answer) {
    bool waited = false;
    for (const Text& member : kMembers) {
        SCOPED_TRACE(member);
        const Reading waiting = ReadOnce(answer, member, ScriptLimits());
        const Reading decoded = ReadOnce(answer, member, DecodedAtOnce());
        EXPECT_FALSE(decoded.waited);
        EXPECT_EQ(waiting.parsed, decoded.parsed);
        EXPECT_EQ(waiting.text, decoded.text);
        waited = waiting.waited;
    }
    return waited;
}

struct AnswerCase {
    const char* name;
    Text answer;
    bool waits;
};

const std::vector<AnswerCase> kAnswers = {
    {"an answer", "{\"str\":\"\xD6\xD0\\n\xCE\xC4 text\",\"ck\":\"\xD4\xAD\xB4\xB4 87%\"}", true},
    {"escapes", R"({"str":"a\"b\\c\/d\be\ff\ng\rh\ti","ck":"\\n"})", true},
    {"second bytes that are a backslash's and a quote-free bar's", "{\"str\":\"\x81\\n\\n\x81|\"}", true},
    {"members of every kind", R"({"s":"x","n":-1.5e3,"o":{"str":"inner"},"ck":null,"l":[true,false]})", true},
    {"a repeated name", R"({"str":"first","ck":1,"str":"last","ck":"two"})", true},
    {"names of the prototype", R"({"constructor":"c","__proto__":"p","length":"l"})", true},
    {"an object as __proto__", R"({"__proto__":{"str":"inherited"}})", true},
    {"empty", "{}", true},
    {"a \\u escape", R"({"str":"\u4e2d\u0000z","ck":"\ud83d\ude00"})", true},
    {"an answer as a web service escapes it",
     R"({"str":"\u4e2d\u6587\/\u20ac\ud83d\ude00\n","ck":"\u539f\u521b\u5ea6 87%","s\u0074r":"\u5199"})", true},
    {"an invalid \\u escape", R"({"str":"\u12","ck":"x"})", false},
    {"the euro sign", "{\"str\":\"\x80\"}", false},
    {"an unassigned pair", "{\"str\":\"\xA2\xA0\"}", false},
    {"a lead byte before the quote", "{\"str\":\"\xD6\",\"ck\":\"x\"}", false},
    {"0xFF", "{\"str\":\"a\xFF\"}", false},
    {"an array", R"(["str"])", false},
    {"null", "null", false},
    {"a number", "12", false},
};

TEST(DeferredAnswer, ReadsAsTheDecodedAnswerReads) {
    for (const AnswerCase& c : kAnswers) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExpectReadsAlike(c.answer), c.waits);
    }
}

// What the engine's decoding gives for each shape of escape, and that the answer waiting
// gives the same; the shapes that only the engine can read are decoded at once.
struct EscapeCase {
    const char* name;
    Text str;  // the member's JSON text, between its quotes
    Text text;
    bool waits;
};

const std::vector<EscapeCase> kEscapes = {
    {"Chinese", R"(\u4e2d\u6587)", "\xD6\xD0\xCE\xC4", true},
    {"capital hexadecimal digits", R"(\u4E2D\u6587\uFfFf)", "\xD6\xD0\xCE\xC4?", true},
    {"every one-character escape", R"(\"\\\/\b\f\n\r\t)", "\"\\/\b\f\n\r\t", true},
    {"ASCII and controls", R"(\u0041\u0022\u005c\u002F\u0001\u001f\u007f)", "A\"\\/\x01\x1F\x7F", true},
    {"a surrogate pair", R"(a\ud83d\ude00b)", "a?b", true},
    {"a pair in capitals", R"(\uD83D\uDE00)", "?", true},
    {"a lone high half", R"(a\ud83db)", "a?b", true},
    {"a lone high half at the end", R"(a\udbff)", "a?", true},
    {"a lone low half", R"(a\udc00b)", "a?b", true},
    {"a high half before an escape that is no low half", R"(\ud83d\u0041\ud83d\n\ud83d\u4e2d)", "?A?\n?\xD6\xD0", true},
    {"a high half before a Chinese character", "\\ud83d\xD6\xD0", "?\xD6\xD0", true},
    {"a high half before a pair", R"(\ud83d\ud83d\ude00)", "??", true},
    {"two high halves before a low one", R"(\udbff\ud800\udc00x)", "??x", true},
    {"a low half before a high one", R"(\ude00\ud83d)", "??", true},
    {"an escaped NUL", R"(ab\u0000cd)", "ab", true},
    {"an escaped NUL first", R"(\u0000\u4e2d)", "", true},
    {"an escaped NUL after a high half", R"(\ud83d\u0000\ude00)", "?", true},
    {"the euro sign", R"(\u20ac)", "\x80", true},
    {"the euro sign on its own", "\x80", "\x80", false},
    {"private use", R"(\uf8f5\ue000\ue5e5\uf8ff)", "????", true},
    {"characters code page 936 lacks", R"(\u0080\u00ff\u30fb\ufffd\uffff)", "?????", true},
    {"characters code page 936 holds", R"(\u00e9\u00b7\u2014\u3000\uff01)", "\xA8\xA6\xA1\xA4\xA1\xAA\xA1\xA1\xA3\xA1", true},
    {"a web service's answer", R"(\u4e2d\u6587 <a href=\"http:\/\/x\/\">\u8fde\u63a5<\/a>)",
     "\xD6\xD0\xCE\xC4 <a href=\"http://x/\">\xC1\xAC\xBD\xD3</a>", true},
    {"three digits", R"(\u12)", "", false},
    {"letters past f", R"(\uZZZZ)", "", false},
    {"a \\x escape, which script reads", R"(\x41)", "A", false},
    {"a capital \\U escape, which script reads as a U", R"(\U00000041)", "U00000041", false},
    {"a raw tab, which script keeps", "a\tb", "a\tb", false},
};

TEST(DeferredAnswer, ReadsEscapesAsTheDecodedAnswerReads) {
    for (const EscapeCase& c : kEscapes) {
        SCOPED_TRACE(c.name);
        const Text answer = "{\"str\":\"" + c.str + "\",\"ck\":\"\\u539f x\"}";
        const Reading waiting = ReadOnce(answer, "str", ScriptLimits());
        const Reading decoded = ReadOnce(answer, "str", DecodedAtOnce());
        EXPECT_EQ(waiting.waited, c.waits);
        EXPECT_FALSE(decoded.waited);
        EXPECT_EQ(waiting.parsed, decoded.parsed);
        EXPECT_EQ(decoded.text, c.text);
        EXPECT_EQ(waiting.text, decoded.text);
    }
}

// Answers built at random from the pieces that the reading without the engine must get right.
class AnswerMaker {
public:
    explicit AnswerMaker(unsigned seed) : random_(seed) {}

    Text Answer() {
        Text answer = "{";
        const int members = Pick(5);
        for (int i = 0; i < members; ++i) {
            if (i > 0) answer += Pick(4) == 0 ? " , " : ",";
            answer += "\"" + Key(kMembers[static_cast<std::size_t>(Pick(static_cast<int>(kMembers.size())))]) + "\":";
            answer += Value(0);
        }
        return answer + (Pick(4) == 0 ? "\r\n}" : "}");
    }

private:
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

    // The name, sometimes with a letter written as a \u escape, as a web service may write it.
    Text Key(const Text& name) {
        if (Pick(4) != 0) return name;
        const auto at = static_cast<std::size_t>(Pick(static_cast<int>(name.size())));
        static const char kDigits[] = "0123456789abcdef";
        const auto letter = static_cast<unsigned char>(name[at]);
        return name.substr(0, at) + "\\u00" + kDigits[letter >> 4] + kDigits[letter & 15] + name.substr(at + 1);
    }

    Text Value(int depth) {
        switch (depth < 3 ? Pick(6) : 0) {
        case 0:
        case 1:
        case 2:
            return StringValue();
        case 3:
            return Pick(2) == 0 ? "-12.5e-1" : "null";
        case 4:
            return "{\"str\":" + Value(depth + 1) + "}";
        default:
            return "[" + Value(depth + 1) + "," + Value(depth + 1) + "]";
        }
    }

    Text StringValue() {
        static const std::vector<Text> kPieces = {
            "a",        "Z9 ",      "\xD6\xD0", "\xCE\xC4", "\x81\\",   "\x95\\",  "\x81|", "\xA1\xA1", "\\n",
            "\\\"",     "\\\\",     "\\/",      "\\t",      "\\r\\n",   "%",       "'",     "\xD4\xAD\xB4\xB4",
            "abcdefghijklmnop", "\\u0041", "\\u4e2d", "\\u6587", "\\u20AC", "\\u00e9", "\\uf8f5", "\\u0000",
            "\\ud83d", "\\uDE00", "\\ud83d\\ude00", "\\u005c", "\\u0022",
            "\x80", "\xA2\xA0", "\xFF",
        };
        Text text = "\"";
        const int pieces = Pick(12);
        for (int i = 0; i < pieces; ++i) {
            // The pieces at the end of the list (which keep an answer from waiting) come seldom.
            constexpr int kRare = 3;
            const int common = static_cast<int>(kPieces.size()) - kRare;
            const int index = Pick(20) == 0 ? common + Pick(kRare) : Pick(common);
            text += kPieces[static_cast<std::size_t>(index)];
        }
        return text + "\"";
    }

    std::mt19937 random_;
};

TEST(DeferredAnswer, AnswersMadeAtRandomReadAsTheDecodedAnswersRead) {
    AnswerMaker maker(20261212);
    int waited = 0;
    constexpr int kAnswers = 300;
    for (int i = 0; i < kAnswers; ++i) {
        const Text answer = maker.Answer();
        SCOPED_TRACE(answer);
        if (ExpectReadsAlike(answer)) ++waited;
        if (HasFailure()) break;  // one answer's trace is enough
    }
    // Both ways were taken: answers that waited, and answers decoded at once.
    EXPECT_GT(waited, 0);
    EXPECT_LT(waited, kAnswers);
}

// Every use other than a plain read of a string member works on the decoded answer.
struct UseCase {
    const char* name;
    std::function<Text(JsonDocument&)> use;
};

Text Keys(JsonDocument& document) {
    TextArray keys;
    document.GetKeys(keys);
    Text list;
    for (int i = 1; i <= keys.Count(); ++i) list += keys.At(i) + ";";
    return list;
}

const std::vector<UseCase> kUses = {
    {"the whole value as JSON", [](JsonDocument& d) { return d.ToJson(); }},
    {"a number member", [](JsonDocument& d) { return d.GetText("n"); }},
    {"a nested member", [](JsonDocument& d) { return d.GetText("o.str"); }},
    {"a member by index", [](JsonDocument& d) { return d.GetText("l[1]"); }},
    {"a member as JSON", [](JsonDocument& d) { return d.GetText("str", true); }},
    {"a type", [](JsonDocument& d) { return NumberToText(static_cast<int>(d.TypeOf("str"))); }},
    {"has a member", [](JsonDocument& d) { return Text(d.HasMember("ck") ? "yes" : "no"); }},
    {"the count", [](JsonDocument& d) { return NumberToText(d.Count()); }},
    {"the keys", [](JsonDocument& d) { return Keys(d); }},
    {"a change, then a read",
     [](JsonDocument& d) {
         d.SetMember("ck", "changed");
         return d.GetText("ck") + d.GetText("str");
     }},
    {"a removal, then a read",
     [](JsonDocument& d) {
         d.DeleteMember("str");
         return d.GetText("str") + "|" + d.ToJson();
     }},
    {"a member as a document",
     [](JsonDocument& d) {
         JsonDocument member = d.GetDocument("o");
         return member.GetText("str");
     }},
    {"a copy, changed",
     [](JsonDocument& d) {
         JsonDocument copy = d.Copy();
         copy.SetMember("str", "through the copy");
         return d.GetText("str");
     }},
    {"script that reads it",
     [](JsonDocument& d) { return d.engine->EvalText("da.str.length + ':' + Object.keys(da).join()"); }},
    {"script that changes it, then a read",
     [](JsonDocument& d) {
         d.engine->Eval("da.str = da.str + '!'");
         return d.GetText("str");
     }},
    {"a second answer", [](JsonDocument& d) {
         d.Parse(R"({"str":"second"})");
         return d.GetText("str") + d.GetText("ck");
     }},
};

TEST(DeferredAnswer, AnyOtherUseFindsTheAnswerDecoded) {
    const Text answers[] = {
        "{\"str\":\"\xD6\xD0\\n\x81\\\",\"ck\":\"87%\",\"n\":42,\"o\":{\"str\":\"in\"},\"l\":[\"a\",\"b\"]}",
        R"({"str":"\u4e2d\n\ud83d\ude00\u0000x","c\u006b":"87%","n":42,"o":{"str":"\u0069n"},"l":["a","\u0062"]})",
    };
    for (const Text& answer : answers) {
        SCOPED_TRACE(answer);
        for (const UseCase& c : kUses) {
            SCOPED_TRACE(c.name);
            JsonDocument waiting = JsonDocument::Create();
            ASSERT_TRUE(waiting.Parse(answer));
            ASSERT_TRUE(waiting.engine->HoldsUndecodedAnswer());
            JsonDocument decoded = JsonDocument::Create(DecodedAtOnce());
            ASSERT_TRUE(decoded.Parse(answer));
            const Text expected = c.use(decoded);
            EXPECT_FALSE(expected.empty());
            EXPECT_EQ(c.use(waiting), expected);
            waiting.Destroy();
            decoded.Destroy();
        }
    }
}

// Answers that could not be decoded within the limits are decoded (and refused) at once.
TEST(DeferredAnswer, AnAnswerTheLimitsMightStopDoesNotWait) {
    const Text large = "{\"str\":\"" + Text((std::size_t{2} << 20) + 1, 'x') + "\"}";
    JsonDocument document = JsonDocument::Create();
    ASSERT_TRUE(document.Parse(large));
    EXPECT_FALSE(document.engine->HoldsUndecodedAnswer());
    EXPECT_EQ(document.GetText("str").size(), (std::size_t{2} << 20) + 1);

    ScriptLimits tight;
    tight.memoryBytes = std::size_t{2} << 20;
    JsonDocument capped = JsonDocument::Create(tight);
    EXPECT_FALSE(capped.Parse("{\"str\":\"" + Text(std::size_t{1} << 20, 'x') + "\"}"));
    EXPECT_FALSE(capped.engine->HoldsUndecodedAnswer());
    EXPECT_EQ(capped.engine->FailureCounts().memoryLimit, 1);
}

Text Repeated(const Text& piece, int count) {
    Text text;
    for (int i = 0; i < count; ++i) text += (i > 0 ? "," : "") + piece;
    return text;
}

Text Members(int count) {
    Text members;
    for (int i = 0; i < count; ++i) members += (i > 0 ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
    return members;
}

// The smallest memory cap at which the answer waits; 0 if it never waits.
std::size_t SmallestCapThatWaits(const Text& answer) {
    const auto waits = [&answer](std::size_t cap) {
        ScriptLimits limits;
        limits.memoryBytes = cap;
        JsonDocument document = JsonDocument::Create(limits);
        const bool waited = document.Parse(answer) && document.engine->HoldsUndecodedAnswer();
        document.Destroy();
        return waited;
    };
    std::size_t fails = 0;
    std::size_t waitsAt = ScriptLimits().memoryBytes;
    if (!waits(waitsAt)) return 0;
    while (waitsAt - fails > 4096) {
        const std::size_t middle = fails + (waitsAt - fails) / 2;
        (waits(middle) ? waitsAt : fails) = middle;
    }
    return waitsAt;
}

// Wherever an answer waits, the cap it waits under is room enough to decode it later: the
// answers that make the decoder hold the most for their size.
TEST(DeferredAnswer, AnAnswerThatWaitsFitsWhenDecoded) {
    const struct {
        const char* name;
        Text answer;
        int keys;
        bool waits;
    } cases[] = {
        {"empty objects", "{\"str\":\"s\",\"l\":[" + Repeated("{}", 60000) + "]}", 2, true},
        {"empty arrays nested", "{\"l\":[" + Repeated(Text(28, '[') + Text(28, ']'), 3000) + "]}", 1, true},
        {"many members", "{" + Members(20000) + "}", 20000, true},
        {"escapes", "{\"str\":\"" + Repeated("\\n\\t", 40000) + "\"}", 1, true},
        {"an exponent the decoder spends a megabyte on", R"({"str":"s","n":1e40000000})", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t cap = SmallestCapThatWaits(c.answer);
        ASSERT_EQ(cap != 0, c.waits);
        if (cap == 0) continue;
        ScriptLimits limits;
        limits.memoryBytes = cap;
        JsonDocument document = JsonDocument::Create(limits);
        ASSERT_TRUE(document.Parse(c.answer));
        ASSERT_TRUE(document.engine->HoldsUndecodedAnswer());
        TextArray keys;
        EXPECT_EQ(document.GetKeys(keys), c.keys);
        EXPECT_FALSE(document.engine->HoldsUndecodedAnswer());
        EXPECT_EQ(document.engine->FailureCounts().memoryLimit, 0);
        document.Destroy();
    }
}

}  // namespace
}  // namespace seo
