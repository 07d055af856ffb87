/*
 * Makes every close of the main window pass through an exit guard, which asks through the
 * services' dialog whether work may be lost.
 */
#include "app/exit_question.h"

#include <memory>

#include "app/main_window.h"
#include "app/qt_window_services.h"
#include "window/exit_guard.h"

namespace seo {

void AskBeforeExit(MainWindow& window, QtWindowServices& services, ProcessState& state) {
    // The close check's lambda shares ownership of the guard, so the guard lives as long as the
    // window keeps the check.
    auto guard = std::make_shared<window::ExitGuard>(services, state, [&services] { return services.AskToExit(); });
    window.GuardClose([guard] { return guard->MayClose(); });
}

}  // namespace seo
