#pragma once
// The program's start-up and end, the same for both window layers: each adds its toolkit, its
// window and its message loop between the two.
#include "generation/process_state.h"

namespace seo {

// The process-wide state: SaveDirectory and ImportedFiles. Created by the first call and never
// destroyed, so that a batch worker still running at exit never touches a dead object; at exit
// it is released back to its empty values.
ProcessState& TheProcessState();

// The exit routine: releases SaveDirectory and ImportedFiles.
void ReleaseProcessState();

// Before the window: the process prepared for large batches and answers, the empty
// process-wide state, and the exit routine registered for EndProgram.
void StartProgram();

// Ends the process at once: the exit routine runs, static destructors do not, so batch
// workers still running never meet torn-down libraries; their files stay unwritten.
[[noreturn]] void EndProgram(int exitCode);

}  // namespace seo
