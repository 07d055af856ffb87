/*
 * Runs an answer's evaluation in a separate helper process, with a process-wide count of slots
 * limiting how many helpers run at once. EvaluateAnswerApart holds a slot for its whole call and
 * starts the helper with a deadline counted only after the wait. It then turns the way the helper
 * ended into a ScriptFailure; only a normal exit with status 0 and a decodable reply yields the
 * value. The same slot counter feeds the three statistics functions.
 */
#include "json/answer_process.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "json/answer_helper/launch.h"

namespace seo {
namespace {

class HelperSlots {
public:
    explicit HelperSlots(std::size_t count) : count_(count) {}
    void Acquire() {
        std::unique_lock lock(mutex_);
        // The predicate form re-checks after spurious wakeups, so a caller proceeds only when a
        // helper has really released its slot.
        freed_.wait(lock, [this] { return running_ < count_; });
        ++running_;
        peak_ = std::max(peak_, running_);
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            --running_;
        }
        // Notified after the lock is dropped; each release frees exactly one slot, so one waiter
        // is enough.
        freed_.notify_one();
    }
    std::size_t Count() const { return count_; }
    std::size_t Running() {
        std::lock_guard lock(mutex_);
        return running_;
    }
    std::size_t Peak() {
        std::lock_guard lock(mutex_);
        return peak_;
    }

private:
    const std::size_t count_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t running_ = 0;
    std::size_t peak_ = 0;
};

HelperSlots& Slots() {
    // hardware_concurrency may report 0, so at least one slot always exists; the static is built
    // once, on first use, by whichever thread gets here first.
    static HelperSlots slots(std::max(1u, std::thread::hardware_concurrency()));
    return slots;
}

// Releases the slot on every way out of the call, exceptions included.
class SlotHold {
public:
    SlotHold() { Slots().Acquire(); }
    ~SlotHold() { Slots().Release(); }
    SlotHold(const SlotHold&) = delete;
    SlotHold& operator=(const SlotHold&) = delete;
};

AnswerValue Failed(ScriptFailure failure, const char* message) {
    AnswerValue value;
    value.failure = failure;
    value.message = Utf8Text(std::string(message));
    return value;
}

}  // namespace

AnswerValue EvaluateAnswerApart(const Text& answer, const Text& variableName, const ScriptLimits& limits) {
    SlotHold slot;
    // The deadline starts once the slot is had: waiting for one is not the answer's time.
    const auto deadline = std::chrono::steady_clock::now() + limits.timePerCall + kAnswerGrace;
    // The engine's encoder builds the reply inside its heap, so it is never larger than that.
    const std::size_t replyLimit = 2 * limits.memoryBytes + 4096;
    HelperRun run = RunAnswerHelper(kAnswerHelperName, answer, variableName, limits, deadline, replyLimit);

    switch (run.end) {
    case HelperRun::End::kNotStarted:
        return Failed(ScriptFailure::kScriptError, "the answer helper did not start");
    case HelperRun::End::kDeadline:
        return Failed(ScriptFailure::kTimeLimit, "answer helper deadline");
    case HelperRun::End::kReplyTooLarge:
        return Failed(ScriptFailure::kMemoryLimit, "answer helper reply too large");
    case HelperRun::End::kCpuLimit:
        return Failed(ScriptFailure::kTimeLimit, "answer helper CPU limit");
    case HelperRun::End::kForbiddenCall:
        return Failed(ScriptFailure::kScriptError, "answer helper made a forbidden system call");
    case HelperRun::End::kAbnormal:
        return Failed(ScriptFailure::kScriptError, "answer helper ended abnormally");
    case HelperRun::End::kExited:
        break;
    }
    // Checked before the reply is decoded: this exit status means the memory limit whatever the
    // helper wrote.
    if (run.exitCode == kAnswerHelperOutOfMemory) {
        return Failed(ScriptFailure::kMemoryLimit, "answer helper address-space limit");
    }
    std::optional<AnswerValue> value = DecodeAnswerValue(run.reply);
    // A decodable reply with a nonzero exit status is still reported as a script error.
    if (run.exitCode != 0 || !value) return Failed(ScriptFailure::kScriptError, "answer helper gave no value");
    return std::move(*value);
}

std::size_t AnswerHelperSlots() { return Slots().Count(); }

std::size_t AnswerHelpersRunning() { return Slots().Running(); }

std::size_t AnswerHelpersPeak() { return Slots().Peak(); }

}  // namespace seo
