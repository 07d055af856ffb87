/*
 * Puts an exit guard in front of every close of the window.
 */
#include "win32/exit_question.h"

#include <memory>

#include "win32/main_window.h"
#include "win32/win32_window_services.h"
#include "window/exit_guard.h"

namespace seo::win32 {

void AskBeforeExit(MainWindow& window, Win32WindowServices& services, ProcessState& state) {
    // Shared, so the close callback the window keeps holds the guard alive.
    auto guard = std::make_shared<window::ExitGuard>(services, state, [&services] { return services.AskToExit(); });
    window.GuardClose([guard] { return guard->MayClose(); });
}

}  // namespace seo::win32
