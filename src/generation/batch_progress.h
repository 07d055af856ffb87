#pragma once
// A batch's progress on the status label: "批量处理中：done/total" while its workers run, then
// "批量处理完成：成功 s，失败 f". Workers only count and note their failures, so they never wait
// for the window; the window thread draws the counts at most once per interval, so a batch of
// any size neither floods the window nor slows down. Only the newest batch draws: an older one
// still running would otherwise make the label jump between two counts.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "generation/batch_report.h"
#include "generation/failure_cause.h"
#include "generation/status_board.h"
#include "generation/window_services.h"

namespace seo {

// How one file of a batch ended.
struct FileOutcome {
    bool saved = false;
    FailureCause cause = FailureCause::kNone;
    Text reason;  // one line: the cause and its particular, code page 936
    // Characters of the saved text that code page 936 could not carry, now "?".
    std::size_t unrepresentable = 0;
    int httpStatus = 0;           // of the service's answer; 0 when none came
    std::size_t savedBytes = 0;   // of the file written
};

class BatchProgress : public std::enable_shared_from_this<BatchProgress> {
public:
    static constexpr int kIntervalMilliseconds = 100;

    // Window thread: makes the batch the newest and shows "0/total" at once. `directory` is where
    // a retry of its failed files saves them. The window and the board must outlive the batch, as
    // they outlive its workers.
    static std::shared_ptr<BatchProgress> Start(WindowServices& window, StatusBoard& board, int total,
                                                NativePath directory);

    // Any thread: one file is finished.
    void FileDone(const NativePath& path, const FileOutcome& outcome);

    // Window thread, any time: what the batch's details show so far.
    BatchReport Report() const;
    // Any thread: every file has been saved or has failed.
    bool Finished() const { return saved_.load() + failed_.load() >= total_; }
    // Whether it has failed files or files saved with replaced characters so far.
    bool HasProblems() const;
    std::vector<NativePath> FailedFiles() const;
    const NativePath& Directory() const { return directory_; }

    BatchProgress(WindowServices& window, StatusBoard& board, int total, NativePath directory);

private:
    void Draw();  // window thread

    WindowServices& window_;
    StatusBoard& board_;
    const int total_;
    const NativePath directory_;
    std::atomic<int> saved_{0};
    std::atomic<int> failed_{0};
    std::atomic<bool> drawPending_{false};
    mutable std::mutex problemsMutex_;
    std::vector<FileProblem> failedFiles_;
    std::vector<FileProblem> replacedFiles_;
};

// The label's texts, in code page 936.
Text BatchRunningCaption(int done, int total);
Text BatchDoneCaption(int saved, int failed);

}  // namespace seo
