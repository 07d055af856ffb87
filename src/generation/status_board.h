#pragma once
// What the status label stands for. A generation run and any number of batches share the one
// label: whichever started or ended last holds it, and a click on it opens that one's details.
// Window thread only.
#include <memory>
#include <vector>

#include "text/types.h"

namespace seo {

class BatchProgress;

class StatusBoard {
public:
    enum class Holder { kNone, kRun, kBatch };

    Holder LabelHolder() const { return holder_; }

    // A generation run: at most one at a time.
    bool RunGoing() const { return runGoing_; }
    void RunStarted();
    // `details` is what a click on the label shows afterwards.
    void RunEnded(Text details);
    const Text& RunDetails() const { return runDetails_; }

    // The newest batch; older ones still running no longer draw.
    void BatchStarted(std::shared_ptr<BatchProgress> batch);
    bool IsNewestBatch(const BatchProgress* batch) const { return newestBatch_.get() == batch; }
    // The label shows what the user has chosen: a click on it opens nothing.
    void SelectionShown() { holder_ = Holder::kNone; }
    // The newest batch takes the label back (at its end).
    void BatchTookLabel() { holder_ = Holder::kBatch; }
    std::shared_ptr<BatchProgress> NewestBatch() const { return newestBatch_; }
    // Whether any batch, the newest or an older one, still has files under way.
    bool BatchGoing();

private:
    Holder holder_ = Holder::kNone;
    bool runGoing_ = false;
    Text runDetails_;
    std::shared_ptr<BatchProgress> newestBatch_;
    std::vector<std::weak_ptr<BatchProgress>> startedBatches_;  // finished ones are dropped as found
};

}  // namespace seo
