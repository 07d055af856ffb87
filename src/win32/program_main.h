#pragma once
// The Windows program's entry; its start-up and end are window/program_lifetime.h's.
#include "window/program_lifetime.h"
#include "window/window_settings.h"

namespace seo::win32 {

// Start-up: the program's start, the main window; then the message loop until the window is
// closed. Returns 0.
int ProgramMain(const WindowSettings& settings);

}  // namespace seo::win32
