/*
 * Tracks one batch's file results and shows them on the status label. Worker threads call
 * FileDone, which bumps atomic saved and failed counts and records failures and replaced-character
 * notes under a mutex. It also keeps at most one Draw pending on the window thread at a time. Draw
 * writes the running count, or the done caption once the last file is in, but only while the board
 * still names this batch as newest. Report, HasProblems and FailedFiles read the same state for
 * the details window and for retries.
 */
#include "generation/batch_progress.h"

#include <string>

#include "encoding/code_page.h"
#include "generation/control_names.h"
#include "generation/system_texts.h"

namespace seo {

Text BatchRunningCaption(int done, int total) {
    return texts::kBatchRunningPrefix + std::to_string(done) + "/" + std::to_string(total);
}

Text BatchDoneCaption(int saved, int failed) {
    return texts::kBatchDonePrefix + std::to_string(saved) + texts::kBatchFailedInfix + std::to_string(failed);
}

std::shared_ptr<BatchProgress> BatchProgress::Start(WindowServices& window, StatusBoard& board, int total,
                                                    NativePath directory) {
    // The batch is registered as newest before its first caption, so draws from any older batch
    // stop at once.
    auto progress = std::make_shared<BatchProgress>(window, board, total, std::move(directory));
    board.BatchStarted(progress);
    window.SetLabelCaption(control::kStatusLabel, BatchRunningCaption(0, total));
    return progress;
}

BatchProgress::BatchProgress(WindowServices& window, StatusBoard& board, int total, NativePath directory)
    : window_(window), board_(board), total_(total), directory_(std::move(directory)) {}

void BatchProgress::FileDone(const NativePath& path, const FileOutcome& outcome) {
    // A saved file with no replaced characters touches only the counters, never the mutex.
    if (!outcome.saved || outcome.unrepresentable != 0) {
        std::lock_guard lock(problemsMutex_);
        if (!outcome.saved) {
            failedFiles_.push_back({path, outcome.reason});
        } else {
            // For example, 3 replaced characters give a reason built around the number 3,
            // converted to code page 936.
            replacedFiles_.push_back({path, Utf8ToAnsi(u8"有 ") + std::to_string(outcome.unrepresentable) +
                                                Utf8ToAnsi(u8" 个字符被替换为“?”")});
        }
    }
    (outcome.saved ? saved_ : failed_).fetch_add(1);
    // One draw waiting is enough: it reads the counts when it runs, this file's included.
    if (drawPending_.exchange(true)) return;
    // The delay gathers files: 50 finishing within 100 ms cause one draw. The captured pointer
    // keeps the batch alive until the draw runs.
    window_.PostToWindow(kIntervalMilliseconds, [self = shared_from_this()] { self->Draw(); });
}

BatchReport BatchProgress::Report() const {
    BatchReport report;
    const int saved = saved_.load();
    const int failed = failed_.load();
    // With total 10, 6 saved and 1 failed, the summary reads 7/10; at 10 done it switches to the
    // saved and failed caption.
    report.summary = saved + failed < total_ ? BatchRunningCaption(saved + failed, total_) : BatchDoneCaption(saved, failed);
    std::lock_guard lock(problemsMutex_);
    report.failed = failedFiles_;
    report.replaced = replacedFiles_;
    return report;
}

bool BatchProgress::HasProblems() const {
    std::lock_guard lock(problemsMutex_);
    return !failedFiles_.empty() || !replacedFiles_.empty();
}

std::vector<NativePath> BatchProgress::FailedFiles() const {
    std::lock_guard lock(problemsMutex_);
    std::vector<NativePath> paths;
    paths.reserve(failedFiles_.size());
    // Only the paths, so the failed files can be passed to a retry.
    for (const FileProblem& problem : failedFiles_) paths.push_back(problem.path);
    return paths;
}

void BatchProgress::Draw() {
    // Cleared before the counts are read: a file finishing after this point posts a draw of its own.
    drawPending_.store(false);
    // An older batch still finishing stops drawing here.
    if (!board_.IsNewestBatch(this)) return;
    const int saved = saved_.load();
    const int failed = failed_.load();
    const int done = saved + failed;
    if (done < total_) {
        // A run that ended meanwhile keeps the label until the batch ends.
        if (board_.LabelHolder() != StatusBoard::Holder::kBatch) return;
        window_.SetLabelCaption(control::kStatusLabel, BatchRunningCaption(done, total_));
        return;
    }
    // The finished batch takes the label even from a run that holds it, so its final count is
    // always shown.
    board_.BatchTookLabel();
    window_.SetLabelCaption(control::kStatusLabel, BatchDoneCaption(saved, failed));
}

}  // namespace seo
