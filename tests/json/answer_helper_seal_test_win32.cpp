// The answer helper's confinement on Windows: the tests' build of the helper tries, from inside
// the confinement, what code escaped from the engine would try first, and reports what came of
// it. Real Windows refuses each; Wine accepts the restricted token, the low label and the job's
// limits but enforces none of them, so there each row is marked as not enforced by Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "json/answer_helper/launch.h"
#include "json/answer_process.h"
#include "json/answer_value.h"

namespace seo {
namespace {

constexpr const char* kProbeHelper = "seo-answer-eval-probe";

bool UnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

// Small limits; the deadline is far: what is tested is the confinement, and a loaded machine
// must not end a run at the wall clock.
HelperRun RunProbeHelper(const Text& answer) {
    ScriptLimits limits;
    limits.timePerCall = std::chrono::milliseconds(300);
    limits.memoryBytes = std::size_t{32} << 20;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    return RunAnswerHelper(kProbeHelper, answer, "da", limits, deadline, 2 * limits.memoryBytes + 4096);
}

class AnswerHelperConfinement : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("seo-confinement-test-" + std::to_string(::GetCurrentProcessId()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string Fresh() const { return (folder_ / "fresh.txt").string(); }
    bool FreshExists() const { return std::filesystem::exists(folder_ / "fresh.txt"); }

private:
    std::filesystem::path folder_;
};

struct RefusedCase {
    const char* what;
    const char* probe;
    bool needsFile;
};

const RefusedCase kRefused[] = {
    {"a file of the user's opened for writing (low integrity)", "write-file", true},
    {"a second process (the job's limit of one)", "start-process", false},
};

TEST_F(AnswerHelperConfinement, WritingTheUsersFilesAndStartingProcessesAreRefused) {
    const bool wine = UnderWine();
    for (const RefusedCase& c : kRefused) {
        SCOPED_TRACE(c.what);
        Text answer = std::string("probe:") + c.probe;
        if (c.needsFile) answer += ":" + Fresh();
        const HelperRun run = RunProbeHelper(answer);
        ASSERT_EQ(run.end, HelperRun::End::kExited);
        EXPECT_TRUE(run.restrictedToken);
        const bool refused = run.reply.rfind("refused ", 0) == 0;
        ASSERT_TRUE(refused || run.reply == "done") << run.reply;
        if (wine && !refused) {
            std::printf("not enforced by Wine: %s (%s)\n", c.what, run.reply.c_str());
            RecordProperty(c.probe, "not enforced by Wine");
            continue;
        }
        EXPECT_TRUE(refused) << run.reply;
        if (c.needsFile) {
            EXPECT_FALSE(FreshExists());
        }
    }
}

// Low integrity is 0x1000; only the privilege of walking folders stays.
TEST_F(AnswerHelperConfinement, TheHelpersTokenIsLowAndWithoutPrivileges) {
    const HelperRun run = RunProbeHelper("probe:token");
    ASSERT_EQ(run.end, HelperRun::End::kExited);
    EXPECT_TRUE(run.restrictedToken);
    if (UnderWine() && run.reply != "integrity 4096 privileges 1") {
        std::printf("not enforced by Wine: the token's label and privileges (%s)\n", run.reply.c_str());
        RecordProperty("token", "not enforced by Wine");
        EXPECT_EQ(run.reply.rfind("integrity ", 0), 0u) << run.reply;
        return;
    }
    EXPECT_EQ(run.reply, "integrity 4096 privileges 1");
}

// Started the same way, the helper still gives an answer's value.
TEST_F(AnswerHelperConfinement, TheConfinedHelperStillEvaluates) {
    const Text answer = "{str:'a'+'b', ck:[1,2].map(function(x){return x*2})}";
    const HelperRun run = RunProbeHelper(answer);
    ASSERT_EQ(run.end, HelperRun::End::kExited);
    EXPECT_TRUE(run.restrictedToken);
    const std::optional<AnswerValue> value = DecodeAnswerValue(run.reply);
    ASSERT_TRUE(value) << run.reply;
    EXPECT_EQ(value->failure, ScriptFailure::kNone);
    EXPECT_EQ(value->json.Raw(), R"({"str":"ab","ck":[2,4]})");
}

// The program's own helper has no probes: a probe is just script to it, evaluated as here.
TEST_F(AnswerHelperConfinement, TheProgramsHelperHasNoProbes) {
    for (const char* answer : {"probe:token", "probe:start-process"}) {
        SCOPED_TRACE(answer);
        const AnswerValue here = EvaluateAnswer(answer, "da", ScriptLimits());
        const AnswerValue apart = EvaluateAnswerApart(answer, "da", ScriptLimits());
        EXPECT_EQ(apart.failure, ScriptFailure::kScriptError);
        EXPECT_EQ(apart.failure, here.failure);
        EXPECT_EQ(apart.message.Raw(), here.message.Raw());
    }
}

}  // namespace
}  // namespace seo
