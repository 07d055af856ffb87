#pragma once
// A recording stand-in for the window: remembers every call, answers dialogs from queues,
// runs threads for real (the program's own kind) and does real file work, so the flows run
// without a display.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "generation/thread_start.h"
#include "generation/window_services.h"

namespace seo::testing {

class FakeWindowServices : public WindowServices {
public:
    ~FakeWindowServices() override { WaitForThreads(); }

    void SetLabelCaption(std::string_view control, const Text& caption) override {
        Record("caption " + std::string(control));
        texts_[std::string(control)] = caption;
        captionHistory[std::string(control)].push_back(caption);
    }
    Text GetEditText(std::string_view control) override {
        Record("get " + std::string(control));
        return texts_[std::string(control)];
    }
    void SetEditText(std::string_view control, const Text& text) override {
        Record("set " + std::string(control));
        texts_[std::string(control)] = text;
    }
    void SetButtonEnabled(std::string_view control, bool enabled) override {
        Record(std::string(enabled ? "enable " : "disable ") + std::string(control));
        disabled_[std::string(control)] = !enabled;
    }
    void ShowMessage(const Text& text) override {
        Record("message");
        messages.push_back(text);
    }
    std::vector<NativePath> ChooseFilesToOpen(const Text& title) override {
        Record("open dialog");
        dialogTitles.push_back(title);
        if (fileDialogAnswers.empty()) return {};
        auto answer = fileDialogAnswers.front();
        fileDialogAnswers.pop_front();
        return answer;
    }
    NativePath ChooseFolder(const Text& instruction) override {
        Record("folder dialog");
        dialogTitles.push_back(instruction);
        if (folderDialogAnswers.empty()) return {};
        auto answer = folderDialogAnswers.front();
        folderDialogAnswers.pop_front();
        return answer;
    }
    bool ShowBatchReport(const BatchReport& report) override {
        Record("batch report");
        batchReports.push_back(report);
        if (retryAnswers.empty()) return false;
        const bool retry = retryAnswers.front();
        retryAnswers.pop_front();
        return retry;
    }
    bool PumpingWait(std::optional<std::int32_t> amount, std::int32_t unit) override {
        Record("wait " + (amount ? std::to_string(*amount) : std::string("-")) + " " + std::to_string(unit));
        if (duringWait) duringWait();
        return true;
    }
    void OpenAddress(const Text& url) override {
        Record("open " + url);
    }
    // The program's own detached threads, counted so that a test can wait for them.
    bool StartThread(std::function<void()> routine) override {
        std::lock_guard lock(threadsMutex_);
        if (refuseThreadsAfter >= 0 && startedThreads_ >= refuseThreadsAfter) return false;
        const bool started = StartDetachedThread([this, routine = std::move(routine)] {
            routine();
            std::lock_guard done(threadsMutex_);
            --runningThreads_;
            threadsIdle_.notify_all();
        });
        if (started) {
            ++startedThreads_;
            ++runningThreads_;
        }
        return started;
    }

    // Kept until the test runs them, standing in for the window thread.
    void PostToWindow(int delayMilliseconds, std::function<void()> routine) override {
        std::lock_guard lock(postedMutex_);
        posted_.push_back(std::move(routine));
        postedDelays_.push_back(delayMilliseconds);
        mostPending_ = std::max(mostPending_, posted_.size());
        postedChanged_.notify_all();
    }

    // Test side.
    // As the window thread: runs the routines posted so far, and any they post in turn.
    void RunPosted() {
        for (;;) {
            std::function<void()> routine;
            {
                std::lock_guard lock(postedMutex_);
                if (posted_.empty()) return;
                routine = std::move(posted_.front());
                posted_.pop_front();
            }
            routine();
        }
    }
    // Waits until something is posted, then runs it: one turn of the window's loop.
    void WaitAndRunPosted() {
        {
            std::unique_lock lock(postedMutex_);
            postedChanged_.wait(lock, [this] { return !posted_.empty(); });
        }
        RunPosted();
    }
    // The most routines that were waiting at one time, and every delay asked for.
    std::size_t MostPending() {
        std::lock_guard lock(postedMutex_);
        return mostPending_;
    }
    std::vector<int> PostedDelays() {
        std::lock_guard lock(postedMutex_);
        return postedDelays_;
    }
    void SetText(std::string_view control, const Text& text) { texts_[std::string(control)] = text; }
    bool IsDisabled(std::string_view control) { return disabled_[std::string(control)]; }
    // As the window thread, until every thread started so far has ended and what they posted has
    // run: a generation run or a batch seen to its end.
    void FinishWork() {
        WaitForThreads();
        RunPosted();
    }
    Text TextOf(std::string_view control) { return texts_[std::string(control)]; }
    void WaitForThreads() {
        std::unique_lock lock(threadsMutex_);
        threadsIdle_.wait(lock, [this] { return runningThreads_ == 0; });
    }
    int StartedThreads() {
        std::lock_guard lock(threadsMutex_);
        return startedThreads_;
    }

    std::vector<std::string> calls;  // window-thread calls in order
    std::map<std::string, std::vector<Text>> captionHistory;  // every caption each label was given
    std::vector<Text> messages;
    std::vector<Text> dialogTitles;
    std::deque<std::vector<NativePath>> fileDialogAnswers;
    std::deque<NativePath> folderDialogAnswers;
    std::vector<BatchReport> batchReports;
    std::deque<bool> retryAnswers;  // what the batch details answer, in turn; false when none is left
    std::function<void()> duringWait;
    int refuseThreadsAfter = -1;  // StartThread fails once this many threads have started

private:
    void Record(std::string call) { calls.push_back(std::move(call)); }

    std::map<std::string, Text> texts_;
    std::map<std::string, bool> disabled_;
    std::mutex threadsMutex_;
    std::condition_variable threadsIdle_;
    int startedThreads_ = 0;
    int runningThreads_ = 0;
    std::mutex postedMutex_;
    std::condition_variable postedChanged_;
    std::deque<std::function<void()>> posted_;
    std::vector<int> postedDelays_;
    std::size_t mostPending_ = 0;
};

}  // namespace seo::testing
