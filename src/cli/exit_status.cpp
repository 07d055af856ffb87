/*
 * Turns how a single run or a batch ended into an exit status a script can test.
 */
#include "cli/exit_status.h"

#include "cli/command_line.h"

namespace seo::cli {

int RunStatus(const RunOutcome& outcome) {
    if (!outcome.Failed()) return kAllDone;
    // A failure after any completed pass gives kSomeFailed, even if the service was then
    // unreachable.
    return outcome.completedPasses == 0 && NeverReached(outcome.failure.cause) ? kServiceUnreachable : kSomeFailed;
}

int BatchStatus(int saved, int failed, int neverReached) {
    if (failed == 0) return kAllDone;
    return saved == 0 && neverReached == failed ? kServiceUnreachable : kSomeFailed;
}

}  // namespace seo::cli
