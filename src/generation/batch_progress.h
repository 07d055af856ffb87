#pragma once
// A batch's progress on the status label: "批量处理中：done/total" while its workers run, then
// "批量处理完成：成功 s，失败 f". Workers only count, so they never wait for the window; the
// window thread draws the counts at most once per interval, so a batch of any size neither
// floods the window nor slows down. Only the newest batch draws: an older one still running
// would otherwise make the label jump between two counts.
#include <atomic>
#include <memory>

#include "generation/process_state.h"
#include "generation/window_services.h"

namespace seo {

class BatchProgress : public std::enable_shared_from_this<BatchProgress> {
public:
    static constexpr int kIntervalMilliseconds = 100;

    // Window thread: numbers the batch and shows "0/total" at once. The window and the state
    // must outlive the batch, as they outlive its workers.
    static std::shared_ptr<BatchProgress> Start(WindowServices& window, ProcessState& state, int total);

    // Any thread: one file is finished; `saved` when the service's text was written.
    void FileDone(bool saved);

    BatchProgress(WindowServices& window, const ProcessState& state, int batch, int total);

private:
    void Draw();  // window thread

    WindowServices& window_;
    const ProcessState& state_;
    const int batch_;
    const int total_;
    std::atomic<int> saved_{0};
    std::atomic<int> failed_{0};
    std::atomic<bool> drawPending_{false};
};

// The label's texts, in code page 936.
Text BatchRunningCaption(int done, int total);
Text BatchDoneCaption(int saved, int failed);

}  // namespace seo
