/*
 * Numbers the described controls by page and by order within the page, recomputed on every call by
 * scanning the description's list.
 */
#include "win32/control_ids.h"

namespace seo::win32 {

int ControlId(const window::ControlDescription& control) {
    int onItsPage = 0;
    for (const window::ControlDescription& other : window::Controls()) {
        if (&other == &control) break;
        if (other.page == control.page) ++onItsPage;
    }
    // Third control on page 1: 1000 + 1 + 100 + 2 = 1103.
    return kTabControlId + 1 + 100 * control.page + onItsPage;
}

int ControlId(std::string_view name) {
    const window::ControlDescription* control = window::FindControl(name);
    return control ? ControlId(*control) : 0;
}

const window::ControlDescription* DescribedControl(int id) {
    for (const window::ControlDescription& control : window::Controls()) {
        if (ControlId(control) == id) return &control;
    }
    return nullptr;
}

}  // namespace seo::win32
