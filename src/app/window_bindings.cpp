/*
 * Connects the main window's buttons and status line to the generation handlers, giving each the
 * services, process state, settings or service endpoint it needs.
 */
#include "app/window_bindings.h"

#include <QPushButton>

#include <string_view>

#include "app/link_handlers.h"
#include "app/main_window.h"
#include "generation/status_details.h"
#include "app/status_label.h"
#include "generation/article_generation.h"
#include "generation/batch_processing.h"
#include "generation/control_names.h"
#include "generation/service_protocol.h"
#include "generation/status_details.h"

namespace seo {

void BindWindow(MainWindow& window, WindowServices& services, ProcessState& state) {
    const auto bind = [&window](std::string_view name, auto handler) {
        if (QPushButton* button = window.Button(name)) {
            // A button missing from the window is skipped. The window is the connection's context,
            // so the connection ends with it.
            QObject::connect(button, &QPushButton::clicked, &window, handler);
        }
    };
    // The handlers capture raw pointers, so the services, state and settings must outlive the
    // window's connections.
    WindowServices* const s = &services;
    ProcessState* const p = &state;
    const WindowSettings* const settings = &window.Settings();
    // The endpoint is derived once, when binding, from the settings' host; each handler keeps its
    // own copy, so a later change to serviceHost does not reach them.
    const Text endpoint = ServiceEndpointFor(settings->serviceHost);
    bind(control::kGenerateButton, [s, p, endpoint] { OnGenerateClicked(*s, *p, endpoint); });
    bind(control::kImportFilesButton, [s, p] { OnImportFilesClicked(*s, *p); });
    bind(control::kChooseSaveDirButton, [s, p] { OnChooseSaveDirClicked(*s, *p); });
    bind(control::kBatchProcessButton, [s, p, endpoint] { OnBatchProcessClicked(*s, *p, endpoint); });
    bind(control::kVisitSiteButton, [s, settings] { OnVisitSiteClicked(*s, *settings); });
    bind(control::kMoreSoftwareButton, [s, settings] { OnMoreSoftwareClicked(*s, *settings); });
    if (StatusLabel* status = window.Status()) {
        status->SetClickHandler([s, p, endpoint] { OnStatusClicked(*s, *p, endpoint); });
        // The pointer and tooltip are decided by the check that follows OnStatusClicked's
        // conditions, so the hint matches what a click does.
        status->SetDetailsCheck([p] { return StatusClickShowsDetails(*p); });
    }
}

}  // namespace seo
