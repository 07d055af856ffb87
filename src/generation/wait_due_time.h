#pragma once
// The due time of the pumping wait, the same for every window system.
#include <cstdint>
#include <optional>

namespace seo {

// The due time of a wait in 100-nanosecond intervals: negative counts from now, 0 or more is
// already due. unit 0/1/2/3 is milliseconds/seconds/minutes/hours, any other value the number
// of milliseconds in one unit. amount omitted with unit 0 is the endless wait.
std::int64_t PumpingWaitDueTime(std::optional<std::int32_t> amount, std::int32_t unit);

}  // namespace seo
