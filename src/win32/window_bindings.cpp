/*
 * Binds each main-window click to its handler. The lambdas hold pointers to the caller's services,
 * state and the window's settings, so each of them acts on the same objects the caller keeps
 * alive.
 */
#include "win32/window_bindings.h"

#include "app/link_handlers.h"
#include "generation/article_generation.h"
#include "generation/batch_processing.h"
#include "generation/control_names.h"
#include "generation/service_protocol.h"
#include "generation/status_details.h"
#include "win32/main_window.h"

namespace seo::win32 {

void BindWindow(MainWindow& window, WindowServices& services, ProcessState& state) {
    WindowServices* const s = &services;
    ProcessState* const p = &state;
    const WindowSettings* const settings = &window.Settings();
    // This is computed once, at binding. The flow buttons and the status label keep this copy,
    // while the link buttons and the fallback read settings->serviceHost at each click.
    const Text endpoint = ServiceEndpointFor(settings->serviceHost);
    window.OnClick(control::kGenerateButton, [s, p, endpoint] { OnGenerateClicked(*s, *p, endpoint); });
    window.OnClick(control::kImportFilesButton, [s, p] { OnImportFilesClicked(*s, *p); });
    window.OnClick(control::kChooseSaveDirButton, [s, p] { OnChooseSaveDirClicked(*s, *p); });
    window.OnClick(control::kBatchProcessButton, [s, p, endpoint] { OnBatchProcessClicked(*s, *p, endpoint); });
    window.OnClick(control::kVisitSiteButton, [s, settings] { OnVisitSiteClicked(*s, *settings); });
    window.OnClick(control::kMoreSoftwareButton, [s, settings] { OnMoreSoftwareClicked(*s, *settings); });
    window.OnClick(control::kStatusLabel, [s, p, endpoint] { OnStatusClicked(*s, *p, endpoint); });
    // The predicate reads the state each time it is called, so the link cursor follows what the
    // status label currently shows.
    window.ShowLinkCursorWhile(control::kStatusLabel, [p] { return StatusClickShowsDetails(*p); });
    window.OnLinksFallbackClick([s, settings] { s->OpenAddress("http://" + settings->serviceHost + "/gg/you.html"); });
}

}  // namespace seo::win32
