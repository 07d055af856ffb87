/*
 * Works out from the status board who holds the status line (nobody, the run, or the newest batch)
 * and whether that holder has details a click would show.
 */
#include "app/status_details_shown.h"

#include "generation/batch_progress.h"

namespace seo {

bool StatusClickShowsDetails(ProcessState& state) {
    const StatusBoard& board = state.Status();
    switch (board.LabelHolder()) {
        case StatusBoard::Holder::kNone:
            return false;
        case StatusBoard::Holder::kRun:
            // A run's details count only once it has ended.
            return !board.RunGoing() && !board.RunDetails().empty();
        case StatusBoard::Holder::kBatch: {
            const std::shared_ptr<BatchProgress> batch = board.NewestBatch();
            if (!batch) return false;
            const BatchReport report = batch->Report();
            // A batch is clickable only when a file failed or was saved with characters replaced.
            return !report.failed.empty() || !report.replaced.empty();
        }
    }
    return false;
}

}  // namespace seo
