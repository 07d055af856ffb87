#pragma once
// The program's entry on Qt; its start-up and end are window/program_lifetime.h's.
#include <memory>

#include "app/dialogs.h"
#include "window/program_lifetime.h"
#include "window/window_settings.h"

namespace seo {

// Start-up: the application, then RunProgramWindow. Returns 0.
int ProgramMain(int& argc, char** argv, const WindowSettings& settings);
int ProgramMain(int& argc, char** argv);

// Start-up after the application is made: the program's start, the window with its dialogs;
// then the event loop until the window is closed. Returns 0.
int RunProgramWindow(const WindowSettings& settings, std::unique_ptr<Dialogs> dialogs);

}  // namespace seo
