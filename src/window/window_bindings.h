#pragma once
// The program's wiring: every control the window description gives a click handler bound to
// its work, the same for both window layers.
#include <functional>
#include <string_view>

#include "generation/process_state.h"
#include "generation/window_services.h"
#include "window/window_settings.h"

namespace seo {

// What binding needs of a window layer's main window.
class ClickTargets {
public:
    virtual ~ClickTargets() = default;

    virtual const WindowSettings& Settings() const = 0;
    // A click on the control runs the handler on the window's thread. A control that cannot
    // be clicked in this layer (the links pane where it shows the page itself) ignores it.
    virtual void OnClick(std::string_view control, std::function<void()> handler) = 0;
    // The control shows that it takes clicks (a hand cursor) while the condition holds.
    virtual void ShowClickableWhile(std::string_view control, std::function<bool()> condition) = 0;
};

// The four flow buttons (generate, import files, choose the save folder, batch) start the
// flows, which post their results back to the window; the two link buttons open the site and
// the forum page, the links pane's own button the links page; a click on the status line opens
// the details of what it shows. The services and the state must outlive every batch worker:
// the program keeps both until the process ends.
void BindWindow(ClickTargets& window, WindowServices& services, ProcessState& state);

}  // namespace seo
