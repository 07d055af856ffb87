/*
 * Connects the main window's four flow buttons to their click handlers, passing each handler the
 * services, the process state and the endpoint it needs.
 */
#include "app/flow_bindings.h"

#include <QPushButton>

#include "app/main_window.h"
#include "generation/article_generation.h"
#include "generation/batch_processing.h"
#include "generation/control_names.h"

namespace seo {

void BindFlowButtons(MainWindow& window, WindowServices& services, ProcessState& state, const Text& endpoint) {
    // Connections use the window as their context, so they end when the window is destroyed; a
    // button the window lacks is skipped.
    const auto bind = [&window](std::string_view name, auto handler) {
        if (QPushButton* button = window.Button(name)) {
            QObject::connect(button, &QPushButton::clicked, &window, handler);
        }
    };
    // The lambdas capture pointers, so the services and the state must outlive the window; the
    // endpoint is copied into each lambda that uses it.
    WindowServices* const s = &services;
    ProcessState* const p = &state;
    bind(control::kGenerateButton, [s, endpoint] { OnGenerateClicked(*s, endpoint); });
    bind(control::kImportFilesButton, [s, p] { OnImportFilesClicked(*s, *p); });
    bind(control::kChooseSaveDirButton, [s, p] { OnChooseSaveDirClicked(*s, *p); });
    bind(control::kBatchProcessButton, [s, p, endpoint] { OnBatchProcessClicked(*s, *p, endpoint); });
}

}  // namespace seo
