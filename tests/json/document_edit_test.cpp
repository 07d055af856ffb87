// Editing, counting, enumeration and sub-documents.
#include <gtest/gtest.h>

#include "json/json_document.h"
#include "text/text_ops.h"

namespace seo {
namespace {

// Parses the text into a new document and returns it even when Parse fails. The failed expectation
// carries the text, so a table row names its own bad input.
JsonDocument Holding(const Text& json) {
    JsonDocument document = JsonDocument::Create();
    EXPECT_TRUE(document.Parse(json)) << json;
    return document;
}

TEST(JsonDocumentPush, AppendsAndReplacesWhatIsNotAnArray) {
    JsonDocument document = JsonDocument::Create();
    // Pushing onto a missing member creates an array that holds the value as a string. The next
    // push appends to that same array.
    document.Push("a", "list");
    EXPECT_EQ(document.ToJson(), R"({"list":["a"]})");
    document.Push("b", "list");
    EXPECT_EQ(document.ToJson(), R"({"list":["a","b"]})");
    // With the third argument true the text lands as JSON, so "1" becomes the number 1. Without
    // it, the same text is the string "1".
    document.Push("1", "n", true);
    document.Push("1", "s");
    EXPECT_EQ(document.ToJson(), R"({"list":["a","b"],"n":[1],"s":["1"]})");
    document.Push("x");  // the whole value is an object: it becomes a one-element array
    // Nothing of the earlier members survives the wrap; the whole value is now just the array.
    EXPECT_EQ(document.ToJson(), R"(["x"])");
}

TEST(JsonDocumentSetMember, QuotedJsonAndNumberForms) {
    JsonDocument document = JsonDocument::Create();
    // An empty text with the JSON flag gives an empty object rather than leaving the member out.
    document.SetMember("x", "", true);
    EXPECT_EQ(document.ToJson(), R"({"x":{}})");
    document.SetMember("y", "it's");  // a quote makes the text invalid: nothing changes
    EXPECT_EQ(document.ToJson(), R"({"x":{}})");
    document.SetMember("y", "a\\tb");  // backslash sequences are string escapes
    // GetText returns the unescaped string, so the two characters backslash and t come back as one
    // tab.
    EXPECT_EQ(document.GetText("y"), "a\tb");
    // The flagged SetMember and SetMemberJson both store parsed values, and GetMemberJson writes
    // them back in compact form.
    document.SetMember("z", "[1,{\"k\":2}]", true);
    document.SetMemberJson("w", "{\"k\":true}");
    EXPECT_EQ(document.GetMemberJson("z"), R"([1,{"k":2}])");
    EXPECT_EQ(document.GetMemberJson("w"), R"({"k":true})");

    // Clear leaves an empty object, so n becomes the only member.
    document.Clear();
    // The number reads back as the exact double, while ToJson writes it in exponent form.
    document.SetMemberNumber("n", 1e21);
    EXPECT_EQ(document.GetNumber("n"), 1e21);
    EXPECT_EQ(document.ToJson(), R"({"n":1e+21})");
    document.SetMemberNumber("third", 1.0 / 3);
    // GetText keeps 13 significant digits, so one third shows thirteen 3s after the point.
    EXPECT_EQ(document.GetText("third"), "0.3333333333333");
}

// One Count call: the JSON parsed, the path passed and the expected result.
struct CountCase {
    const char* json;
    const char* path;
    int count;
};
// An empty object and a path that does not run both give 0. A path that reads as undefined or null
// gives -2.
constexpr CountCase kCounts[] = {
    {R"({"a":1,"b":2})", "", 2},
    {"[1,2,3]", "", 3},
    {"[[1,2]]", "[0]", 2},
    {R"({"a":{"x":1,"y":2,"z":3}})", "a", 3},
    {"{}", "", 0},
    {R"({"s":"abc"})", "s", 3},        // a string counts its characters
    {R"({"a":1})", "missing", -2},     // for-in visits nothing on undefined
    {R"({"a":null})", "a", -2},
    {"{}", "no such path(", 0},        // a failed call
};

TEST(JsonDocumentCount, OwnMembersAndElements) {
    for (const auto& c : kCounts) {
        // The trace labels each failure with its JSON and path, so the failing row can be found.
        SCOPED_TRACE(Text(c.json) + " " + c.path);
        EXPECT_EQ(Holding(c.json).Count(c.path), c.count);
    }
}

// Expected names in the order GetKeys lists them.
struct KeysCase {
    const char* json;
    const char* path;
    std::vector<Text> keys;
};
// Array indexes come back as the strings "0" and "1", and the two prelude helper names are left
// out. A name that holds a comma comes back as two names.
const KeysCase kKeys[] = {
    {R"({"a":1,"b":2})", "", {"a", "b"}},
    {"[7,8]", "", {"0", "1"}},
    {"{}", "", {}},
    {R"({"toJSONString":1,"parseJSON":2,"c":3})", "", {"c"}},
    {R"({"a,b":1})", "", {"a", "b"}},
    {R"({"o":{"x":1,"y":2}})", "o", {"x", "y"}},
    {R"({"a":1})", "(", {}},
};

TEST(JsonDocumentGetKeys, ListsOwnNamesWithoutThePreludeHelpers) {
    for (const auto& c : kKeys) {
        SCOPED_TRACE(Text(c.json) + " " + c.path);
        JsonDocument document = Holding(c.json);
        // The list starts with a stale entry, which proves GetKeys replaces the list rather than
        // appending to it, even when the path fails.
        TextArray keys({"stale"});
        // The return value equals the number of names listed.
        EXPECT_EQ(document.GetKeys(keys, c.path), static_cast<int>(c.keys.size()));
        EXPECT_EQ(keys.Items(), c.keys);
        EXPECT_EQ(document.engine->EvalText("ary"), "");  // the list text does not stay
    }
}

// Builds an object with count members named k0, k1 and so on, each set to 0. For example, 2 gives
// {"k0":0,"k1":0}; only the first member has no leading comma.
Text ObjectWithKeys(int count) {
    Text json = "{";
    for (int i = 0; i < count; ++i) json += (i ? ",\"k" : "\"k") + NumberToText(i) + "\":0";
    return json + "}";
}

// Lists as long as the memory cap allows come out whole, in the engine's order, and agree
// with Count.
TEST(JsonDocumentGetKeys, LargeObjectsListEveryKey) {
    // Sizes on both sides of 4096, and far beyond it, check that no boundary cuts the list short.
    for (const int count : {1, 4096, 4097, 50000, 100000}) {
        SCOPED_TRACE(count);
        JsonDocument document = Holding(ObjectWithKeys(count));
        TextArray keys;
        // ASSERT ends the case on a wrong count, so front and back below are never read from a
        // list of the wrong size.
        ASSERT_EQ(document.GetKeys(keys), count);
        EXPECT_EQ(document.Count(), count);
        ASSERT_EQ(keys.Count(), count);
        // The first and last names follow the order in which the members were written.
        EXPECT_EQ(keys.Items().front(), "k0");
        EXPECT_EQ(keys.Items().back(), "k" + NumberToText(count - 1));
        EXPECT_EQ(document.engine->EvalText("ary"), "");
    }
}

TEST(JsonDocumentElements, SetRemoveAndRead) {
    JsonDocument document = Holding("[1,2,3]");
    // Removing element 0 shifts the rest down, leaving no hole.
    document.RemoveElement(0);
    EXPECT_EQ(document.ToJson(), "[2,3]");

    // Assigning a new Holding result replaces the whole document for the next check.
    document = Holding("[1,2]");
    document.SetElement(1, "x");
    EXPECT_EQ(document.ToJson(), R"([1,"x"])");
    // With the flag the element is stored as parsed JSON, not as a string.
    document.SetElement(0, "{\"k\":1}", true);
    EXPECT_EQ(document.ToJson(), R"([{"k":1},"x"])");

    document = Holding(R"({"list":["x",{"k":1}]})");
    EXPECT_EQ(document.GetElementText(0, "list"), "x");
    // With the flag true the element comes back as JSON text, so a string keeps its quotes.
    EXPECT_EQ(document.GetElementText(0, "list", true), "\"x\"");
    EXPECT_EQ(document.GetElementText(1, "list", true), R"({"k":1})");
    // An index past the end gives empty text.
    EXPECT_EQ(document.GetElementText(5, "list"), "");
    // With no path, the element is read from the top-level array.
    EXPECT_EQ(Holding("[\"top\"]").GetElementText(0), "top");
}

TEST(JsonDocumentReset, DeclaresTheValueAnew) {
    JsonDocument document = Holding(R"({"a":1})");
    document.Reset(JsonType::kArray);
    EXPECT_EQ(document.ToJson(), "[]");
    // kNumber leaves the array as it was, while kNull gives an empty object, as the expectations
    // show.
    document.Reset(JsonType::kNumber);
    EXPECT_EQ(document.ToJson(), "[]");
    document.Reset(JsonType::kNull);
    EXPECT_EQ(document.ToJson(), "{}");
    document.Push("1", "", true);
    // Reset to kObject drops the pushed array.
    document.Reset(JsonType::kObject);
    EXPECT_EQ(document.ToJson(), "{}");
    document.SetMember("a", "1");
    // Clear likewise leaves an empty object.
    document.Clear();
    EXPECT_EQ(document.ToJson(), "{}");
}

TEST(JsonDocumentSetValue, QuotedAndRaw) {
    JsonDocument document = JsonDocument::Create();
    // Without the flag the text is stored as a JSON string, so it comes back quoted.
    document.SetValue("text");
    EXPECT_EQ(document.ToJson(), "\"text\"");
    // With the flag the text is evaluated, which gives a real array.
    document.SetValue("[1,2]", true);
    EXPECT_EQ(document.ToJson(), "[1,2]");
    document.SetValue("'", true);  // not script: nothing changes
    EXPECT_EQ(document.ToJson(), "[1,2]");
}

TEST(JsonDocumentDeleteMember, RemovesOneMember) {
    JsonDocument document = Holding(R"({"a":1,"b":2})");
    // Only the named member is removed.
    document.DeleteMember("a");
    EXPECT_EQ(document.ToJson(), R"({"b":2})");
    document.DeleteMember("");  // da. is not script
    EXPECT_EQ(document.ToJson(), R"({"b":2})");
}

TEST(JsonDocumentSubDocuments, AreIndependentCopies) {
    // The source holds a function member, which ToJson leaves out.
    JsonDocument source = Holding(R"({"a":{"b":1,"f":function(){}},"list":[{"k":"v"}]})");
    // GetDocument returns a document on its own engine holding a copy of the member. Edits to it
    // never reach the source.
    JsonDocument member = source.GetDocument("a");
    EXPECT_EQ(member.ToJson(), R"({"b":1})");  // what JSON text drops is gone
    EXPECT_NE(member.engine, source.engine);
    member.SetMember("c", "new");
    // The member added to the sub-document is absent from the source, so its JSON is empty.
    EXPECT_EQ(source.GetMemberJson("a.c"), "");
    // The answer is script: only its data came back, so the function was never a member.
    EXPECT_EQ(source.Count("a"), 1);

    // Element 0 of list becomes a document of its own, readable by member name.
    JsonDocument element = source.GetElementDocument(0, "list");
    EXPECT_EQ(element.GetText("k"), "v");
    EXPECT_EQ(source.GetElementDocument(0).ToJson(), "");  // the object has no element 0

    // A missing path still gives a document with an engine; it holds undefined, for which TypeOf
    // reports kNull.
    JsonDocument missing = source.GetDocument("missing");
    ASSERT_TRUE(missing.engine);
    EXPECT_EQ(missing.ToJson(), "");  // holds undefined
    EXPECT_EQ(missing.TypeOf(), JsonType::kNull);
}

}  // namespace
}  // namespace seo
