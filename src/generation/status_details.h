#pragma once
// A click on the status line: the details of whatever it shows.
#include "generation/process_state.h"
#include "generation/window_services.h"

namespace seo {

// Window thread. A run's line opens a message with its full outcome; a batch's line opens its
// failed files and the files saved with replaced characters, from where the failed ones can be
// uploaded again, into the folder that batch saved to. Nothing opens while a run is going or
// when there is nothing to tell.
void OnStatusClicked(WindowServices& window, ProcessState& state, const Text& endpoint);

// Window thread: whether a click would open anything now, so the line can invite one.
bool StatusClickShowsDetails(ProcessState& state);

}  // namespace seo
