// Reused engine heaps: an instance that holds only its start and plain data goes back to its
// thread's pool and reads exactly as a fresh one; anything else is never reused.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "json/json_document.h"
#include "support/test_threads.h"
#include "text/text_ops.h"

namespace seo {
namespace {

// Each body runs on a thread of its own, whose pool starts empty.
void OnFreshThread(const std::function<void()>& body) { testing::RunWithStack(kScriptThreadStackBytes, body); }

// In the C++ source, four backslashes become a JSON escape for one backslash, so str holds a
// literal backslash followed by n. The answer also holds a number and a nested array with a null.
const Text kAnswer = "{\"str\":\"\xD6\xD0 a\\\\nb\",\"ck\":\"87%\",\"n\":42,\"l\":[1,2,{\"x\":null}]}";

// What a script can see of its instance: globals the prelude's functions create, the
// prototypes, JSON, the held value, the engine object that was removed.
const char* const kProbes[] = {
    "typeof v",
    "typeof ary",
    "typeof key",
    "typeof Duktape",
    "typeof leaked",
    "Object.getOwnPropertyNames(this).sort().join()",
    "Object.getOwnPropertyNames(Object.prototype).sort().join()",
    "Object.getOwnPropertyNames(Array.prototype).sort().join()",
    "Object.getOwnPropertyNames(JSON).sort().join()",
    "String(JSON.stringify)",
    "String(get__count)",
    "JSON.stringify(da)",
    "get__count(da)",
};

// Runs every probe on the document's engine and collects the texts in order, so two instances
// compare as whole lists.
std::vector<Text> Probe(JsonDocument& document) {
    std::vector<Text> seen;
    for (const char* probe : kProbes) seen.push_back(document.engine->EvalText(probe));
    return seen;
}

// The reads the flows make, and more plain reads, some of which fail.
void PlainReads(JsonDocument& document) {
    EXPECT_EQ(document.GetText("str"), "\xD6\xD0 a\\nb");
    EXPECT_EQ(document.GetText("ck"), "87%");
    EXPECT_EQ(document.GetText("n"), "42");
    // l[2] is a decimal index, so this stays a plain read.
    EXPECT_EQ(document.GetText("l[2]", true), "{\"x\":null}");
    EXPECT_EQ(document.GetText("missing.deeper"), "");  // a script error, and nothing more
    // HasMember is false because x is null.
    EXPECT_FALSE(document.HasMember("l[2].x"));
    EXPECT_EQ(document.TypeOf("l"), JsonType::kArray);
    EXPECT_EQ(document.GetElementText(1, "l"), "2");
    EXPECT_EQ(document.ToJson().substr(0, 7), "{\"str\":");
}

TEST(EnginePool, AReusedInstanceReadsAsAFreshOne) {
    testing::Watchdog watchdog(300);
    std::vector<Text> fresh;
    // A fresh instance's probe results become the reference for the reused heaps below.
    OnFreshThread([&] {
        JsonDocument document = JsonDocument::Create();
        ASSERT_TRUE(document.Parse(kAnswer));
        fresh = Probe(document);
        document.Destroy();
    });
    OnFreshThread([&] {
        JsonDocument first = JsonDocument::Create();
        ASSERT_TRUE(first.Parse(kAnswer));
        PlainReads(first);
        // Only plain reads ran, so the engine stays reusable and Destroy puts it in this thread's
        // pool.
        EXPECT_TRUE(first.engine->Reusable());
        first.Destroy();
        ASSERT_EQ(ScriptEngine::PooledOnThisThread(), 1u);

        JsonDocument second = JsonDocument::Create();
        ASSERT_TRUE(second.Parse(kAnswer));
        EXPECT_EQ(ScriptEngine::PooledOnThisThread(), 0u);  // it took the pooled heap
        // The reused heap shows exactly what the fresh instance showed.
        EXPECT_EQ(Probe(second), fresh);
        second.Destroy();
    });
}

TEST(EnginePool, HeapsOfAnEndedThreadServeLaterThreads) {
    testing::Watchdog watchdog(300);
    std::vector<Text> fresh;
    OnFreshThread([&] {
        JsonDocument document = JsonDocument::Create();
        ASSERT_TRUE(document.Parse(kAnswer));
        fresh = Probe(document);
        document.Destroy();
    });
    OnFreshThread([&] {
        JsonDocument document = JsonDocument::Create();
        ASSERT_TRUE(document.Parse(kAnswer));
        PlainReads(document);
        document.Destroy();
        ASSERT_EQ(ScriptEngine::PooledOnThisThread(), 1u);
    });  // as the thread ends its idle heap is shared
    const std::size_t shared = ScriptEngine::SharedIdleHeaps();
    // At least one, since threads that ended earlier may also have left heaps.
    ASSERT_GE(shared, 1u);
    OnFreshThread([&] {
        JsonDocument document = JsonDocument::Create();
        ASSERT_TRUE(document.Parse(kAnswer));
        EXPECT_EQ(ScriptEngine::SharedIdleHeaps(), shared - 1);  // it took a heap an ended thread left
        EXPECT_EQ(Probe(document), fresh);
        document.Destroy();
    });
}

TEST(EnginePool, FailureCountsAndLimitsBelongToTheNewInstance) {
    testing::Watchdog watchdog(300);
    OnFreshThread([] {
        JsonDocument first = JsonDocument::Create();
        first.Parse(kAnswer);
        // Reading a member of a missing member is a script error, counted on the first engine.
        first.GetText("missing.deeper");
        ASSERT_GE(first.engine->FailureCounts().scriptError, 1);
        first.Destroy();
        ASSERT_EQ(ScriptEngine::PooledOnThisThread(), 1u);

        // The reused heap must take these limits: 50 ms per call and 4 << 20, which is 4194304,
        // bytes.
        ScriptLimits limits;
        limits.timePerCall = std::chrono::milliseconds(50);
        limits.memoryBytes = std::size_t{4} << 20;
        JsonDocument second = JsonDocument::Create(limits);
        // An answer far above the new memory cap is refused by it.
        EXPECT_FALSE(second.Parse("[\"" + Text(8 << 20, 'x') + "\"]"));
        // The pool went from 1 to 0, so the refusal came from the reused heap under the new cap.
        EXPECT_EQ(ScriptEngine::PooledOnThisThread(), 0u);
        // Counts start at zero: the first instance's script error is not carried over.
        EXPECT_EQ(second.engine->FailureCounts().scriptError, 0);
        EXPECT_EQ(second.engine->FailureCounts().memoryLimit, 1);
        second.Destroy();

        JsonDocument third = JsonDocument::Create(limits);
        EXPECT_TRUE(third.Parse(kAnswer));
        EXPECT_EQ(third.engine->LastFailure(), ScriptFailure::kNone);
        // The endless loop is stopped by the 50 ms limit, and EvalText gives empty text.
        EXPECT_EQ(third.engine->EvalText("for(;;){}"), "");
        EXPECT_EQ(third.engine->LastFailure(), ScriptFailure::kTimeLimit);
        third.Destroy();
    });
}

// What is done to a fresh document, and whether its engine should still be reusable afterwards.
struct UseCase {
    const char* name;
    std::function<void(JsonDocument&)> use;
    bool reusable;
};

// A row is not reusable when the document's own engine ran something other than a plain read or a
// declaration, or hit the cap on plain JSON. The 8 << 20 string, 8388608 bytes, is twice the 4 MiB
// cap set below.
const std::vector<UseCase> kUses = {
    {"plain answer and plain reads", [](JsonDocument& d) { d.Parse(kAnswer), PlainReads(d); }, true},
    // Answers that are not plain JSON run in the answer helper: the document's own instance
    // only ever holds the value that came back, as data.
    {"answer that is not JSON", [](JsonDocument& d) { d.Parse("<html>"); }, true},
    {"answer that is script", [](JsonDocument& d) { d.Parse("{str:'a'}"); }, true},
    {"answer that changes the prototypes",
     [](JsonDocument& d) { d.Parse("(function(){Object.prototype.leaked=1;JSON={};return {}})()"); }, true},
    {"answer stopped by the time limit", [](JsonDocument& d) { d.Parse("(function(){for(;;){}})()"); }, true},
    {"plain JSON stopped by the memory cap", [](JsonDocument& d) { d.Parse("[\"" + Text(8 << 20, 'x') + "\"]"); },
     false},
    {"read by a path that is script", [](JsonDocument& d) { d.Parse(kAnswer), d.GetText("str;leaked=1"); }, false},
    {"read by a path with a call", [](JsonDocument& d) { d.Parse(kAnswer), d.GetText("str.trim()"); }, false},
    {"count, whose loop sets a global", [](JsonDocument& d) { d.Parse(kAnswer), d.Count("l"); }, false},
    {"keys, which set globals", [](JsonDocument& d) {
         TextArray keys;
         d.Parse(kAnswer), d.GetKeys(keys);
     }, false},
    {"a change to the value", [](JsonDocument& d) { d.Parse(kAnswer), d.SetMember("ck", "x"); }, false},
    {"a negative index", [](JsonDocument& d) { d.Parse(kAnswer), d.GetElementText(-1, "l"); }, false},
    {"an octal-looking index", [](JsonDocument& d) { d.Parse(kAnswer), d.GetText("l[01]"); }, false},
};

TEST(EnginePool, OnlyAnInstanceThatHeldPlainDataIsReused) {
    testing::Watchdog watchdog(300);
    ScriptLimits limits;
    // Short limits let the endless loop and the oversized string fail quickly.
    limits.timePerCall = std::chrono::milliseconds(100);
    limits.memoryBytes = std::size_t{4} << 20;
    for (const UseCase& c : kUses) {
        SCOPED_TRACE(c.name);
        // Each case runs on its own thread, so the pool count after Destroy reflects this case
        // alone.
        OnFreshThread([&] {
            JsonDocument document = JsonDocument::Create(limits);
            c.use(document);
            EXPECT_EQ(document.engine->Reusable(), c.reusable);
            document.Destroy();
            EXPECT_EQ(ScriptEngine::PooledOnThisThread(), c.reusable ? 1u : 0u);
            // Whatever the answer did, the next document starts as new.
            JsonDocument next = JsonDocument::Create();
            EXPECT_TRUE(next.Parse(kAnswer));
            // Neither the answers' globals nor their prototype changes reach the next instance.
            EXPECT_EQ(next.engine->EvalText("typeof leaked + typeof JSON.parse"), "undefinedfunction");
            // Count still works on the 3-element array l.
            EXPECT_EQ(next.Count("l"), 3);
            next.Destroy();
        });
    }
}

// Every read operation of the document (and the declarations Reset makes), each on an
// instance that did nothing else: an instance that only read goes back to the pool.
const Text kTypedAnswer = R"({"s":"a","n":42,"t":true,"z":null,"o":{"k":[1,{"x":"y"}]},"l":[1,2,{"x":null}]})";

// One read, made on an instance that did nothing else.
struct ReadCase {
    const char* name;
    std::function<void(JsonDocument&)> read;
};

// kTypedAnswer holds every JSON kind, so each read form meets each kind.
const std::vector<ReadCase> kReads = {
    {"parse alone", [](JsonDocument&) {}},
    {"text of a string", [](JsonDocument& d) { EXPECT_EQ(d.GetText("s"), "a"); }},
    {"text of a number", [](JsonDocument& d) { EXPECT_EQ(d.GetText("n"), "42"); }},
    {"text as JSON", [](JsonDocument& d) { EXPECT_EQ(d.GetText("o", true), R"({"k":[1,{"x":"y"}]})"); }},
    {"number", [](JsonDocument& d) { EXPECT_EQ(d.GetNumber("n"), 42); }},
    {"member JSON", [](JsonDocument& d) { EXPECT_EQ(d.GetMemberJson("o.k"), R"([1,{"x":"y"}])"); }},
    {"has member",
     [](JsonDocument& d) {
         EXPECT_TRUE(d.HasMember("o.k"));
         EXPECT_FALSE(d.HasMember("z"));
         EXPECT_FALSE(d.HasMember("missing"));
     }},
    {"type of each kind",
     [](JsonDocument& d) {
         EXPECT_EQ(d.TypeOf(), JsonType::kObject);
         EXPECT_EQ(d.TypeOf("s"), JsonType::kString);
         EXPECT_EQ(d.TypeOf("n"), JsonType::kNumber);
         EXPECT_EQ(d.TypeOf("t"), JsonType::kOther);
         EXPECT_EQ(d.TypeOf("z"), JsonType::kNull);
         EXPECT_EQ(d.TypeOf("missing"), JsonType::kNull);
         EXPECT_EQ(d.TypeOf("o"), JsonType::kObject);
         EXPECT_EQ(d.TypeOf("l"), JsonType::kArray);
     }},
    {"whole value as JSON", [](JsonDocument& d) { EXPECT_EQ(d.ToJson(), kTypedAnswer); }},
    {"element text",
     [](JsonDocument& d) {
         EXPECT_EQ(d.GetElementText(1, "l"), "2");
         EXPECT_EQ(d.GetElementText(2, "l", true), R"({"x":null})");
     }},
    {"member as a document",
     [](JsonDocument& d) {
         JsonDocument member = d.GetDocument("o");
         EXPECT_EQ(member.GetText("k[1].x"), "y");
         // A sub-document's own engine also stays reusable after a plain read.
         EXPECT_TRUE(member.engine->Reusable());
         member.Destroy();
     }},
    {"element as a document",
     [](JsonDocument& d) {
         JsonDocument element = d.GetElementDocument(1, "o.k");
         EXPECT_EQ(element.GetText("x"), "y");
         EXPECT_TRUE(element.engine->Reusable());
         element.Destroy();
     }},
    {"reset to an empty object",
     [](JsonDocument& d) {
         // The reset is a declaration of the starting name, which keeps the instance reusable.
         d.Reset(JsonType::kObject);
         EXPECT_EQ(d.ToJson(), "{}");
     }},
};

TEST(EnginePool, EveryReadOfTheDocumentKeepsItReusable) {
    testing::Watchdog watchdog(300);
    for (const ReadCase& c : kReads) {
        OnFreshThread([&] {
            SCOPED_TRACE(c.name);  // traces are per thread
            JsonDocument document = JsonDocument::Create();
            ASSERT_TRUE(document.Parse(kTypedAnswer));
            c.read(document);
            EXPECT_TRUE(document.engine->Reusable());
            // The pool count is taken before Destroy rather than assumed to be 0, because the
            // sub-document rows have already pooled their own engines.
            const std::size_t pooled = ScriptEngine::PooledOnThisThread();
            document.Destroy();
            // Destroy adds exactly one heap.
            EXPECT_EQ(ScriptEngine::PooledOnThisThread(), pooled + 1);
        });
    }
}

TEST(EnginePool, CopiesKeepTheInstanceUntilTheLastEnds) {
    OnFreshThread([] {
        JsonDocument document = JsonDocument::Create();
        document.Parse(kAnswer);
        JsonDocument copy = document.Copy();
        // Destroying the first handle keeps the engine out of the pool while the copy still holds
        // it.
        document.Destroy();
        EXPECT_EQ(ScriptEngine::PooledOnThisThread(), 0u);
        EXPECT_EQ(copy.GetText("ck"), "87%");
        // The last handle's Destroy returns the engine to this thread's pool.
        copy.Destroy();
        EXPECT_EQ(ScriptEngine::PooledOnThisThread(), 1u);
    });
}

}  // namespace
}  // namespace seo
