#include "generation/status_details.h"

#include "generation/batch_processing.h"

namespace seo {

void OnStatusClicked(WindowServices& window, ProcessState& state, const Text& endpoint) {
    StatusBoard& board = state.Status();
    switch (board.LabelHolder()) {
        case StatusBoard::Holder::kNone:
            return;
        case StatusBoard::Holder::kRun:
            if (!board.RunGoing() && !board.RunDetails().empty()) window.ShowMessage(board.RunDetails());
            return;
        case StatusBoard::Holder::kBatch: {
            const std::shared_ptr<BatchProgress> batch = board.NewestBatch();
            if (!batch) return;
            const BatchReport report = batch->Report();
            if (report.failed.empty() && report.replaced.empty()) return;
            if (!window.ShowBatchReport(report) || report.failed.empty()) return;
            RetryBatchFiles(window, state, endpoint, batch->FailedFiles(), batch->Directory(), BatchMemoryBudget());
            return;
        }
    }
}

}  // namespace seo
