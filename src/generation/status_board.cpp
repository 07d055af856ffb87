#include "generation/status_board.h"

#include <utility>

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
    newestBatch_ = std::move(batch);
    holder_ = Holder::kBatch;
}

}  // namespace seo
