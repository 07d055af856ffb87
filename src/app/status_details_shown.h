#pragma once
// Whether a click on the status line opens anything now, by the same conditions OnStatusClicked
// decides on, so the line can hint at it before the click.
#include "generation/process_state.h"

namespace seo {

// Window thread.
bool StatusClickShowsDetails(ProcessState& state);

}  // namespace seo
