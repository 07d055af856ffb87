#include "generation/batch_progress.h"

#include <string>

#include "generation/control_names.h"
#include "generation/system_texts.h"

namespace seo {

Text BatchRunningCaption(int done, int total) {
    return texts::kBatchRunningPrefix + std::to_string(done) + "/" + std::to_string(total);
}

Text BatchDoneCaption(int saved, int failed) {
    return texts::kBatchDonePrefix + std::to_string(saved) + texts::kBatchFailedInfix + std::to_string(failed);
}

std::shared_ptr<BatchProgress> BatchProgress::Start(WindowServices& window, ProcessState& state, int total) {
    auto progress = std::make_shared<BatchProgress>(window, state, state.StartBatch(), total);
    window.SetLabelCaption(control::kStatusLabel, BatchRunningCaption(0, total));
    return progress;
}

BatchProgress::BatchProgress(WindowServices& window, const ProcessState& state, int batch, int total)
    : window_(window), state_(state), batch_(batch), total_(total) {}

void BatchProgress::FileDone(bool saved) {
    (saved ? saved_ : failed_).fetch_add(1);
    // One draw waiting is enough: it reads the counts when it runs, this file's included.
    if (drawPending_.exchange(true)) return;
    window_.PostToWindow(kIntervalMilliseconds, [self = shared_from_this()] { self->Draw(); });
}

void BatchProgress::Draw() {
    // Cleared before the counts are read: a file finishing after this point posts a draw of its own.
    drawPending_.store(false);
    if (state_.LatestBatch() != batch_) return;
    const int saved = saved_.load();
    const int failed = failed_.load();
    const int done = saved + failed;
    window_.SetLabelCaption(control::kStatusLabel,
                            done < total_ ? BatchRunningCaption(done, total_) : BatchDoneCaption(saved, failed));
}

}  // namespace seo
