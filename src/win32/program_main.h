#pragma once
// The Windows program's entry and exit.
#include "app/window_settings.h"
#include "generation/process_state.h"

namespace seo::win32 {

// The process-wide state, created by the first call and never destroyed, so that a batch
// worker still running at exit never touches a dead object.
ProcessState& TheProcessState();

// The exit routine: releases SaveDirectory and ImportedFiles.
void ReleaseProcessState();

// Start-up: the empty process-wide state, the main window; then the message loop until the
// window is closed. Returns 0.
int ProgramMain(const WindowSettings& settings);

// Ends the process at once: the exit routine runs, static destructors do not, so batch
// workers still running never meet torn-down libraries.
[[noreturn]] void EndProgram(int exitCode);

}  // namespace seo::win32
