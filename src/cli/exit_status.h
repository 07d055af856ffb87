#pragma once
// How a run or a batch ended, as the exit status tells a script.
#include "generation/failure_cause.h"
#include "generation/run_outcome.h"

namespace seo::cli {

// The service was never reached: nothing answered where it should be.
inline bool NeverReached(FailureCause cause) {
    return cause == FailureCause::kUnreachable || cause == FailureCause::kConnectTimeout;
}

// 0 all passes done; 3 the first pass could not reach the service; 1 otherwise.
int RunStatus(const RunOutcome& outcome);

// 0 every file saved; 3 not one file reached the service; 1 otherwise.
int BatchStatus(int saved, int failed, int neverReached);

}  // namespace seo::cli
