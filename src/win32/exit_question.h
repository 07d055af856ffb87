#pragma once
// Every close of the window (the close button, Esc, the system's close) asks first when work
// would be lost (window/exit_guard.h), in the services' dialogs.
#include "generation/process_state.h"

namespace seo::win32 {

class MainWindow;
class Win32WindowServices;

// The window, the services and the state must live as long as the window.
void AskBeforeExit(MainWindow& window, Win32WindowServices& services, ProcessState& state);

}  // namespace seo::win32
