// The answer helper's seal on Linux: the tests' build of the helper makes, after the seal is in
// place, each call that code escaped from the engine would need to reach outside, and the
// kernel kills it for each; the same sealed helper still evaluates answers.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "json/answer_helper/launch.h"
#include "json/answer_process.h"
#include "json/answer_value.h"

namespace seo {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif

constexpr const char* kProbeHelper = "seo-answer-eval-probe";

// Only the limit a run is meant to meet is small, so that on a slow (sanitized, loaded) machine
// the other cannot stop it first.
ScriptLimits LimitsFor(ScriptFailure expected) {
    ScriptLimits limits;
    if (expected == ScriptFailure::kTimeLimit) limits.timePerCall = std::chrono::milliseconds(300);
    if (expected == ScriptFailure::kMemoryLimit) {
        limits.timePerCall = std::chrono::seconds(30);
        limits.memoryBytes = std::size_t{32} << 20;
    }
    return limits;
}

// The deadline is far: what is tested is the seal, and a loaded machine must not end a run at
// the wall clock.
HelperRun RunProbeHelper(const Text& answer, const ScriptLimits& limits = ScriptLimits()) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    return RunAnswerHelper(kProbeHelper, answer, "da", limits, deadline, 2 * limits.memoryBytes + 4096);
}

const char* EndName(HelperRun::End end) {
    switch (end) {
    case HelperRun::End::kExited: return "exited";
    case HelperRun::End::kNotStarted: return "not started";
    case HelperRun::End::kDeadline: return "deadline";
    case HelperRun::End::kReplyTooLarge: return "reply too large";
    case HelperRun::End::kCpuLimit: return "processor-time limit";
    case HelperRun::End::kForbiddenCall: return "forbidden call";
    case HelperRun::End::kAbnormal: return "abnormal";
    }
    return "?";
}

// A folder with a file of the user's that a probe is asked to rename or delete, or to create
// another beside.
class AnswerHelperSeal : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("seo-seal-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ / "kept.txt") << "the user's";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string Kept() const { return (folder_ / "kept.txt").string(); }
    std::string Fresh() const { return (folder_ / "fresh.txt").string(); }
    // Only the file written here, unchanged.
    void ExpectFolderUntouched() const {
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_)) ++files;
        EXPECT_EQ(files, 1u);
        std::ifstream kept(folder_ / "kept.txt");
        std::string text;
        std::getline(kept, text);
        EXPECT_EQ(text, "the user's");
    }

private:
    std::filesystem::path folder_;
};

struct ForbiddenCase {
    const char* probe;
    bool needsFile;
    bool sanitizerAllows;  // the sanitizer builds let the runtime write its reports
};

const ForbiddenCase kForbidden[] = {
    {"open", false, false},
    {"openat", false, false},
    {"create", true, false},
    {"socket", false, false},
    {"connect", false, false},
    {"sendmsg", false, false},
    {"rename", true, false},
    {"unlink", true, false},
    {"execve", false, false},
    {"fork", false, false},
    {"clone3", false, false},
    {"kill", false, false},
    {"ptrace", false, false},
    {"close-and-open", false, false},
    {"dup", false, false},
    {"read-other", false, false},
    {"write-other", false, true},
    {"ioctl", false, false},
    {"mmap-exec", false, false},
    {"mmap-file", false, false},
    {"mprotect-exec", false, false},
    {"unshare", false, false},
    {"getpid", false, false},
    {"x32-getpid", false, false},
};

TEST_F(AnswerHelperSeal, EachForbiddenCallKillsTheHelper) {
    for (const ForbiddenCase& c : kForbidden) {
        if (kSanitizerBuild && c.sanitizerAllows) continue;
        SCOPED_TRACE(c.probe);
        Text answer = std::string("probe:") + c.probe;
        if (c.needsFile) answer += ":" + (std::string(c.probe) == "create" ? Fresh() : Kept());
        const HelperRun run = RunProbeHelper(answer);
        EXPECT_EQ(run.end, HelperRun::End::kForbiddenCall) << EndName(run.end) << ": " << run.reply;
        ExpectFolderUntouched();
    }
}

// The same build, sealed the same way, still gives an answer's value: the seal leaves what
// evaluation needs, large answers and each limit's failure included.
TEST_F(AnswerHelperSeal, TheSealedHelperStillEvaluates) {
    struct Case {
        const char* name;
        Text answer;
        ScriptFailure failure;
    };
    Text large = "[";
    for (int i = 0; i < 30000; ++i) large += "'abcdefghij',";
    large += "0]";
    const Case cases[] = {
        {"script", "{str:'a'+'b', ck:[1,2].map(function(x){return x*2})}", ScriptFailure::kNone},
        {"dates in local time", "({a:new Date(2020,1,1).getTimezoneOffset(), b:String(new Date(0))})",
         ScriptFailure::kNone},
        {"an answer of many reads", large, ScriptFailure::kNone},
        {"a syntax error", "<html>", ScriptFailure::kScriptError},
        {"the engine's time limit", "(function(){for(;;){}})()", ScriptFailure::kTimeLimit},
        {"the engine's memory limit", "(function(){var a=[],s='x';for(;;){s=s+s;a.push(s)}})()",
         ScriptFailure::kMemoryLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScriptLimits limits = LimitsFor(c.failure);
        const HelperRun run = RunProbeHelper(c.answer, limits);
        ASSERT_EQ(run.end, HelperRun::End::kExited) << EndName(run.end);
        EXPECT_EQ(run.exitCode, 0);
        const std::optional<AnswerValue> value = DecodeAnswerValue(run.reply);
        ASSERT_TRUE(value) << run.reply.substr(0, 200);
        const AnswerValue here = EvaluateAnswer(c.answer, "da", limits);
        EXPECT_EQ(value->failure, c.failure) << value->message.Raw();
        EXPECT_EQ(here.failure, c.failure) << here.message.Raw();
        if (c.failure == ScriptFailure::kNone) {
            EXPECT_EQ(value->json.Raw(), here.json.Raw());
        }
    }
}

// The program's own helper has no probes: a probe is just script to it, evaluated as here.
TEST_F(AnswerHelperSeal, TheProgramsHelperHasNoProbes) {
    for (const char* answer : {"probe:facts", "probe:open", "probe:fork"}) {
        SCOPED_TRACE(answer);
        const AnswerValue here = EvaluateAnswer(answer, "da", ScriptLimits());
        const AnswerValue apart = EvaluateAnswerApart(answer, "da", ScriptLimits());
        EXPECT_EQ(apart.failure, ScriptFailure::kScriptError);
        EXPECT_EQ(apart.failure, here.failure);
        EXPECT_EQ(apart.message.Raw(), here.message.Raw());
    }
}

// Whether the kernel gives this user a user and a network namespace of its own. A child made
// straight into them ends at once; clone, not fork and unshare, since a sanitizer's runtime may
// start a thread in a forked child, and unshare refuses a process with threads.
bool KernelAllowsOwnNetwork() {
    const long child = syscall(SYS_clone, CLONE_NEWUSER | CLONE_NEWNET | SIGCHLD, nullptr, nullptr, nullptr, 0);
    if (child == 0) syscall(SYS_exit_group, 0);
    int status = 0;
    if (child < 0 || waitpid(static_cast<pid_t>(child), &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string OwnNamespace(const char* name) {
    return std::filesystem::read_symlink(std::string("/proc/self/ns/") + name).string();
}

TEST_F(AnswerHelperSeal, StartsWithAnEmptyEnvironmentOutsideTheNetwork) {
    setenv("SEO_SEAL_TEST_SECRET", "x", 1);
    const HelperRun run = RunProbeHelper("probe:facts");
    unsetenv("SEO_SEAL_TEST_SECRET");
    ASSERT_EQ(run.end, HelperRun::End::kExited) << EndName(run.end);
    EXPECT_NE(run.reply.find("environment 0\n"), std::string::npos) << run.reply;
    if (!KernelAllowsOwnNetwork()) {
        GTEST_SKIP() << "this kernel gives no user and network namespace here; the filter holds alone";
    }
    EXPECT_EQ(run.reply.find("net " + OwnNamespace("net") + "\n"), std::string::npos) << run.reply;
    EXPECT_EQ(run.reply.find("user " + OwnNamespace("user") + "\n"), std::string::npos) << run.reply;
    EXPECT_NE(run.reply.find("net net:["), std::string::npos) << run.reply;
}

}  // namespace
}  // namespace seo
