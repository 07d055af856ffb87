#pragma once
// Every close of the window (the close button, Esc, the system's close) asks first when work
// would be lost (window/exit_guard.h), in the services' dialogs.
#include "generation/process_state.h"

namespace seo {

class MainWindow;
class QtWindowServices;

// The window, the services and the state must live as long as the window.
void AskBeforeExit(MainWindow& window, QtWindowServices& services, ProcessState& state);

}  // namespace seo
