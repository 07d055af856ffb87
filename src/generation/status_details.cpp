/*
 * Reads the status board's label holder to decide whether a click opens anything, then shows a
 * run's stored details or the newest batch's report, from which its failed files can be retried.
 */
#include "generation/status_details.h"

#include "generation/batch_processing.h"
#include "generation/batch_progress.h"

namespace seo {

bool StatusClickShowsDetails(ProcessState& state) {
    const StatusBoard& board = state.Status();
    switch (board.LabelHolder()) {
        case StatusBoard::Holder::kNone:
            return false;
        case StatusBoard::Holder::kRun:
            // A run still going, or one that ended with empty details, offers nothing.
            return !board.RunGoing() && !board.RunDetails().empty();
        case StatusBoard::Holder::kBatch: {
            const std::shared_ptr<BatchProgress> batch = board.NewestBatch();
            return batch && batch->HasProblems();
        }
    }
    return false;
}

void OnStatusClicked(WindowServices& window, ProcessState& state, const Text& endpoint) {
    if (!StatusClickShowsDetails(state)) return;
    StatusBoard& board = state.Status();
    switch (board.LabelHolder()) {
        case StatusBoard::Holder::kNone:
            return;
        case StatusBoard::Holder::kRun:
            window.ShowMessage(board.RunDetails());
            return;
        case StatusBoard::Holder::kBatch: {
            // Not null here: StatusClickShowsDetails already required a batch.
            const std::shared_ptr<BatchProgress> batch = board.NewestBatch();
            const BatchReport report = batch->Report();
            // Retries only when the report call returns true and some files failed, saving into
            // that batch's own folder.
            if (!window.ShowBatchReport(report) || report.failed.empty()) return;
            RetryBatchFiles(window, state, endpoint, batch->FailedFiles(), batch->Directory(), BatchMemoryBudget());
            return;
        }
    }
}

}  // namespace seo
