/*
 * StartProgram prepares the process, creates the shared state and registers its release for the
 * end. The static flag keeps a second call from registering the release twice.
 */
#include "window/program_lifetime.h"

#include "generation/process_limits.h"
#include "text/process_end.h"

namespace seo {

ProcessState& TheProcessState() {
    static ProcessState* const state = new ProcessState;
    return *state;
}

void ReleaseProcessState() { TheProcessState().Release(); }

void StartProgram() {
    PrepareProcess();
    TheProcessState();
    static const bool registered = RunAtProcessEnd(&ReleaseProcessState);
    (void)registered;
}

void EndProgram(int exitCode) { EndProcess(exitCode); }

}  // namespace seo
