/*
 * Each start or end hands the status label to its caller; besides the newest, batches are held
 * weakly so that BatchGoing can drop those finished or already released.
 */
#include "generation/status_board.h"

#include <algorithm>
#include <utility>

#include "generation/batch_progress.h"

namespace seo {

void StatusBoard::RunStarted() {
    runGoing_ = true;
    runDetails_.clear();
    holder_ = Holder::kRun;
}

void StatusBoard::RunEnded(Text details) {
    runGoing_ = false;
    runDetails_ = std::move(details);
    holder_ = Holder::kRun;
}

void StatusBoard::BatchStarted(std::shared_ptr<BatchProgress> batch) {
    startedBatches_.push_back(batch);
    newestBatch_ = std::move(batch);
    holder_ = Holder::kBatch;
}

bool StatusBoard::BatchGoing() {
    // Pruning here keeps the list short; a batch nobody owns any more counts as finished.
    std::erase_if(startedBatches_, [](const std::weak_ptr<BatchProgress>& started) {
        const std::shared_ptr<BatchProgress> batch = started.lock();
        return !batch || batch->Finished();
    });
    return !startedBatches_.empty();
}

}  // namespace seo
