// Documents on many threads at once, one each, on stacks of the documented size.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "json/answer_process.h"
#include "json/json_document.h"
#include "support/test_threads.h"
#include "text/text_ops.h"

namespace seo {
namespace {

TEST(DocumentThreads, SixtyFourThreadsEachWithItsOwnDocument) {
    testing::Watchdog watchdog(300);
    constexpr int kThreads = 64;
    std::atomic<int> correct{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &correct] {
            testing::RunWithStack(kScriptThreadStackBytes, [t, &correct] {
                JsonDocument document = JsonDocument::Create();
                bool ok = true;
                for (int round = 0; round < 5; ++round) {
                    const Text n = NumberToText(t * 100 + round);
                    ok = ok && document.Parse("{\"str\":\"\xD6\xD0" + n + "\",\"ck\":" + n + ",\"l\":[1,2]}");
                    ok = ok && document.GetText("str") == "\xD6\xD0" + n;
                    ok = ok && document.GetText("ck") == n;
                    ok = ok && document.Count("l") == 2;
                    JsonDocument list = document.GetDocument("l");
                    ok = ok && list.ToJson() == "[1,2]";
                }
                document.Destroy();
                if (ok) ++correct;
            });
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(correct.load(), kThreads);
}

// Threads reuse heaps from their own pools and from threads that ended, between plain answers
// and hostile ones, and nothing one answer leaves behind reaches a later document on any thread.
TEST(DocumentThreads, ReusedHeapsCarryNothingBetweenDocumentsOrThreads) {
    testing::Watchdog watchdog(300);
    constexpr int kThreads = 16;
    ScriptLimits limits;
    limits.timePerCall = std::chrono::milliseconds(200);
    std::atomic<int> correct{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &correct, limits] {
            testing::RunWithStack(kScriptThreadStackBytes, [t, &correct, limits] {
                bool ok = true;
                for (int round = 0; round < 20; ++round) {
                    const Text n = NumberToText(t * 1000 + round);
                    // Script goes to the answer helper, whose deadline is in wall-clock time:
                    // those rounds keep the production limit, so a busy machine cannot fail them.
                    JsonDocument document = JsonDocument::Create(round % 5 == 4 ? ScriptLimits() : limits);
                    if (round % 5 == 4) {
                        // Script runs in the answer helper: the instance only ever holds data.
                        ok = ok && document.Parse("(function(){Object.prototype.leaked=" + n + ";return {str:'x'}})()");
                        ok = ok && document.GetText("str") == "x" && document.GetText("leaked").empty();
                        ok = ok && document.engine->Reusable();
                    } else {
                        ok = ok && document.Parse("{\"str\":\"\xD6\xD0" + n + "\",\"ck\":" + n + "}");
                        ok = ok && document.GetText("str") == "\xD6\xD0" + n;
                        ok = ok && document.GetText("ck") == n;
                        ok = ok && document.GetText("leaked").empty();
                        ok = ok && document.engine->Reusable();
                    }
                    document.Destroy();
                }
                if (ok) ++correct;
            });
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(correct.load(), kThreads);
}

// Many threads with script answers at once start no more answer helpers than the machine has
// cores; the others wait for a slot, and every answer still reads right.
TEST(DocumentThreads, ScriptAnswersShareABoundedNumberOfHelpers) {
    testing::Watchdog watchdog(300);
    const int threadCount = static_cast<int>(4 * AnswerHelperSlots());
    std::atomic<int> correct{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([t, &correct] {
            testing::RunWithStack(kScriptThreadStackBytes, [t, &correct] {
                JsonDocument document = JsonDocument::Create();
                const Text n = NumberToText(t);
                if (document.Parse("{str:'\xD6\xD0'+" + n + ", ck:[" + n + "].length}") &&
                    document.GetText("str") == "\xD6\xD0" + n && document.GetText("ck") == "1") {
                    ++correct;
                }
            });
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(correct.load(), threadCount);
    EXPECT_GE(AnswerHelpersPeak(), 1u);
    EXPECT_LE(AnswerHelpersPeak(), AnswerHelperSlots());
    EXPECT_EQ(AnswerHelpersRunning(), 0u);
}

}  // namespace
}  // namespace seo
