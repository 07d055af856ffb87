#pragma once
// Holding the window's thread for a while without freezing the window.
#include <cstdint>
#include <optional>

#include "generation/wait_due_time.h"

namespace seo {

// Dispatches the thread's events until the due time; always true. A request to quit the
// application does not end the wait: it stays for the main loop, which ends after the caller
// has returned to it.
bool PumpingWait(std::optional<std::int32_t> amount = std::nullopt, std::int32_t unit = 0);

}  // namespace seo
