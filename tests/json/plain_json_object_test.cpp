/*
 * Checks PlainJsonObject::Scan against one table of inputs it must take or refuse, and ReadString
 * against a second table of objects that Scan takes. Scan returns an optional, so the first test
 * looks only at whether a value came back. The second test scans each text first, then asks
 * ReadString for one top-level member and compares the returned flag and, for strings, the decoded
 * text.
 */
#include "json/plain_json_object.h"

#include <gtest/gtest.h>

#include <vector>

namespace seo {
namespace {

// One Scan input: name labels failures through SCOPED_TRACE, and taken is whether Scan must return
// a value.
struct ScanCase {
    const char* name;
    Text json;
    bool taken;
};

// Builds an object holding depth - 1 nested arrays, so depth counts the object as one level;
// Nested(3) is {"a":[[]]}. depth must be at least 1, since depth - 1 is the bracket count.
Text Nested(std::size_t depth) { return "{\"a\":" + Text(depth - 1, '[') + Text(depth - 1, ']') + "}"; }

const std::vector<ScanCase> kScans = {
    {"an answer", "{\"str\":\"\xD6\xD0\\n\xCE\xC4\",\"ck\":\"87%\"}", true},
    {"empty object", " {\t}\r\n", true},
    {"every kind of value",
     R"({"s":"","n":-0.5e+3,"z":0,"t":true,"f":false,"u":null,"o":{"k":[1,{"x":"y"}]},"l":[]})", true},
    {"every one-character escape", R"({"s":"\"\\\/\b\f\n\r\t"})", true},
    {"a pair whose second byte is a backslash's", "{\"s\":\"\x81\\\"}", true},
    {"a pair whose second byte is a bar's", "{\"s\":\"\x81|\"}", true},
    {"an escaped key is taken, not looked up", R"({"k\n":"v"})", true},
    {"nested as deep as allowed", Nested(kMaxPlainJsonDepth - 1), true},
    {"nested deeper", Nested(kMaxPlainJsonDepth), false},
    {"not an object", R"(["a"])", false},
    {"a string", R"("a")", false},
    {"a number", "1", false},
    {"empty", "", false},
    {"script", "{str:'a'}", false},
    {"a \\u escape", R"({"s":"\u4e2d"})", true},
    {"\\u escapes of either case, pairs, lone halves and NUL",
     R"({"s":"\u4E2D\uD83D\uDE00\ud83d\ude00\ud83d\ude00\ud83dx\udbff\u0000\uFfFf"})", true},
    {"\\u escapes in a key and in nested values", R"({"\u0073":[{"\u00e9":"\u4e2d"}]})", true},
    {"a \\u escape with three digits", R"({"s":"\u12"})", false},
    {"a \\u escape with three digits at the end of a key", R"({"\u123":1})", false},
    {"a \\u escape cut by the end", "{\"s\":\"\\u12", false},
    {"a \\u escape with letters past f", R"({"s":"\uZZZZ"})", false},
    {"a \\u escape with a sign", R"({"s":"\u+123"})", false},
    {"a \\u escape with a space", R"({"s":"\u 123"})", false},
    {"a nested \\u escape with a letter past f", R"({"o":["\u00g0"]})", false},
    {"a capital \\U escape", R"({"s":"\U00000041"})", false},
    {"a \\x escape", R"({"s":"\x41"})", false},
    {"an unknown escape", R"({"s":"\x"})", false},
    {"a backslash before a line break", "{\"s\":\"\\\n\"}", false},
    {"an escaped single quote", R"({"s":"\'"})", false},
    {"a raw line break in a string", "{\"s\":\"a\nb\"}", false},
    {"a NUL in a string", Text("{\"s\":\"a\0b\"}", 10), false},
    {"a NUL after the value", Text("{}\0", 3), false},
    {"the euro sign on its own", "{\"s\":\"\x80\"}", false},
    {"an unassigned pair", "{\"s\":\"\xA2\xA0\"}", false},
    {"a lead byte before the closing quote", "{\"s\":\"\xD6\"}", false},
    {"a lead byte at the end", "{\"s\":\"\xD6", false},
    {"0xFF", "{\"s\":\"\xFF\xA1\"}", false},
    {"0xFF after a run of ASCII and an escape", "{\"s\":\"\\u0041abcdefghijklmnop\xFF\"}", false},
    {"the euro sign after an escape", "{\"s\":\"\\n\x80\"}", false},
    {"a pair outside a string", "{\"s\":1\xA1\xA1}", false},
    {"a trailing comma", R"({"s":1,})", false},
    {"a missing value", R"({"s":})", false},
    {"a missing colon", R"({"s" 1})", false},
    {"unquoted key", R"({s:1})", false},
    {"single quotes", R"({"s":'a'})", false},
    {"a leading zero", R"({"n":01})", false},
    {"a bare minus", R"({"n":-})", false},
    {"a dot without digits", R"({"n":1.})", false},
    {"an exponent without digits", R"({"n":1e+})", false},
    {"an exponent of four digits", R"({"n":1e-1000,"m":2E+0308})", true},
    {"an exponent of five digits", R"({"n":1e10000})", false},
    {"a leading plus", R"({"n":+1})", false},
    {"hexadecimal", R"({"n":0x10})", false},
    {"NaN", R"({"n":NaN})", false},
    {"a truncated word", R"({"t":tru})", false},
    {"text after the object", R"({} x)", false},
    {"two objects", R"({}{})", false},
    {"unclosed", R"({"o":{"a":1})", false},
    {"a form feed as white space", "{\f}", false},
    {"a comment", "{/**/}", false},
};

// Only has_value is compared here, so these cases say nothing about what Scan keeps; decoded
// content is covered by the read table below.
TEST(PlainJsonObject, TakesOnlyStrictJsonObjectsItCanRead) {
    for (const ScanCase& c : kScans) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlainJsonObject::Scan(c.json).has_value(), c.taken);
    }
}

// One read: member is the top-level name asked for, isString the expected return of ReadString,
// and text the expected decoded value, compared only when isString is true.
struct ReadCase {
    const char* name;
    Text json;
    const char* member;
    bool isString;
    Text text;
};

// By these cases the last of repeated names wins, even when its value is not a string; keys are
// matched after their escapes are decoded; an escaped NUL ends the text; and a surrogate pair
// yields one '?' while each lone half yields its own.
const std::vector<ReadCase> kReads = {
    {"plain text", R"({"str":"abc","ck":"x"})", "str", true, "abc"},
    {"the other member", R"({"str":"abc","ck":"x"})", "ck", true, "x"},
    {"escapes", R"({"s":"a\"b\\c\/d\be\ff\ng\rh\ti"})", "s", true, "a\"b\\c/d\be\ff\ng\rh\ti"},
    {"a backslash's value as a second byte is no escape", "{\"s\":\"\x81\\n\\n\"}", "s", true, "\x81\\n\n"},
    {"Chinese", "{\"s\":\"\xD6\xD0\xCE\xC4\"}", "s", true, "\xD6\xD0\xCE\xC4"},
    {"empty", R"({"s":""})", "s", true, ""},
    {"the last of a repeated name", R"({"s":"a","s":"b"})", "s", true, "b"},
    {"a repeated name whose last value is a number", R"({"s":"a","s":1})", "s", false, ""},
    {"a number", R"({"n":1})", "n", false, ""},
    {"null", R"({"n":null})", "n", false, ""},
    {"an object", R"({"o":{"s":"a"}})", "o", false, ""},
    {"missing", R"({"s":"a"})", "t", false, ""},
    {"nested members are not at the top", R"({"o":{"t":"a"}})", "t", false, ""},
    {"a key written with an escape reads by the name it stands for", R"({"k\/":"v"})", "k/", true, "v"},
    {"a key written with \\u escapes", R"({"\u0073t\u0052":"v"})", "stR", true, "v"},
    {"the last of a name written two ways", R"({"str":"a","\u0073tr":"b"})", "str", true, "b"},
    {"a key that holds a NUL is another key", R"({"str":"a","str\u0000":"b"})", "str", true, "a"},
    {"a key beyond ASCII is another key", R"({"str":"a","str\u00e9":"b"})", "str", true, "a"},
    {"\\u escapes, either case", R"({"s":"\u4e2d\u6587\u4E2D\u6587"})", "s", true, "\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4"},
    {"\\u escapes of ASCII and controls", R"({"s":"\u0041\u0022\u005c\u002f\u0001\u001f\u007f"})", "s", true,
     "A\"\\/\x01\x1F\x7F"},
    {"escaped characters code page 936 lacks", R"({"s":"\u0080|\u00e9|\uf8f5|\ue000|\ufffd|\uffff|\u30fb"})", "s",
     true, "?|\xA8\xA6|?|?|?|?|?"},
    {"the euro sign and a middle dot", R"({"s":"\u20ac\u00b7"})", "s", true, "\x80\xA1\xA4"},
    {"a surrogate pair", R"({"s":"a\ud83d\ude00b"})", "s", true, "a?b"},
    {"a lone high half", R"({"s":"a\ud83db"})", "s", true, "a?b"},
    {"a lone high half at the end", R"({"s":"a\ud83d"})", "s", true, "a?"},
    {"a lone low half", R"({"s":"a\ude00b"})", "s", true, "a?b"},
    {"a high half before another escape", R"({"s":"\ud83d\u0041\ud83d\n"})", "s", true, "?A?\n"},
    {"a high half before a pair", R"({"s":"\ud83d\ud83d\ude00"})", "s", true, "??"},
    {"a low half before a high one", R"({"s":"\ude00\ud83d"})", "s", true, "??"},
    {"a text ends at an escaped NUL", R"({"s":"ab\u0000cd\u4e2d"})", "s", true, "ab"},
    {"an escaped NUL first", R"({"s":"\u0000"})", "s", true, ""},
    {"a name that is a prefix of a key", R"({"str":"a"})", "st", false, ""},
};

TEST(PlainJsonObject, ReadsStringMembersAsTheyDecode) {
    for (const ReadCase& c : kReads) {
        SCOPED_TRACE(c.name);
        const std::optional<PlainJsonObject> object = PlainJsonObject::Scan(c.json);
        // An ASSERT failure returns from the whole test, so one input that fails to scan skips
        // every later read case.
        ASSERT_TRUE(object.has_value());
        // Presetting a non-empty value means that a case expecting "" (such as "empty" or "an
        // escaped NUL first") fails if ReadString returns true without writing.
        Text text = "unchanged";
        EXPECT_EQ(object->ReadString(c.member, &text), c.isString);
        if (c.isString) {
            EXPECT_EQ(text, c.text);
        }
    }
}

}  // namespace
}  // namespace seo
