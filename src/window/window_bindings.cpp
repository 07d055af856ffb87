/*
 * Binding walks the window description's controls and turns each click handler into a closure over
 * the services, the state, the settings and the service endpoint. It then registers that closure
 * on the window under the control's name. Controls whose handler is None get an empty function and
 * are skipped. The closures keep raw pointers, so the window's settings, the services and the
 * state must stay alive as long as any click can run.
 */
#include "window/window_bindings.h"

#include "generation/article_generation.h"
#include "generation/batch_processing.h"
#include "generation/service_protocol.h"
#include "generation/status_details.h"
#include "window/link_handlers.h"
#include "window/window_description.h"

namespace seo {
namespace {

// The endpoint is copied into each closure that needs it, and everything else is held by pointer.
// None falls out of the switch to an empty function, which BindWindow tests for.
std::function<void()> Work(window::ClickHandler handler, WindowServices* s, ProcessState* p,
                           const WindowSettings* settings, const Text& endpoint) {
    using H = window::ClickHandler;
    switch (handler) {
        case H::Generate:
            return [s, p, endpoint] { OnGenerateClicked(*s, *p, endpoint); };
        case H::ImportFiles:
            return [s, p] { OnImportFilesClicked(*s, *p); };
        case H::ChooseSaveDir:
            return [s, p] { OnChooseSaveDirClicked(*s, *p); };
        case H::BatchProcess:
            return [s, p, endpoint] { OnBatchProcessClicked(*s, *p, endpoint); };
        case H::VisitSite:
            return [s, settings] { OnVisitSiteClicked(*s, *settings); };
        case H::MoreSoftware:
            return [s, settings] { OnMoreSoftwareClicked(*s, *settings); };
        case H::StatusDetails:
            return [s, p, endpoint] { OnStatusClicked(*s, *p, endpoint); };
        case H::OpenLinksPage:
            return [s, settings] { OnOpenLinksPageClicked(*s, *settings); };
        case H::None:
            break;
    }
    return {};
}

}  // namespace

void BindWindow(ClickTargets& window, WindowServices& services, ProcessState& state) {
    const WindowSettings* const settings = &window.Settings();
    // The endpoint is derived once from the service host, so every flow of this window posts to
    // the same endpoint.
    const Text endpoint = ServiceEndpointFor(settings->serviceHost);
    for (const window::ControlDescription& control : window::Controls()) {
        std::function<void()> work = Work(control.onClick, &services, &state, settings, endpoint);
        if (!work) continue;
        window.OnClick(control.name, std::move(work));
        if (control.onClick == window::ClickHandler::StatusDetails) {
            window.ShowClickableWhile(control.name, [p = &state] { return StatusClickShowsDetails(*p); });
        }
    }
}

}  // namespace seo
