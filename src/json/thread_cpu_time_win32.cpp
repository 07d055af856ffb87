/*
 * Sums the kernel and user times reported for the calling thread and converts the 100 ns ticks to
 * nanoseconds; a failed query gives zero.
 */
#include "json/thread_cpu_time.h"

#include <cstdint>

#include <windows.h>

namespace seo::detail {

std::chrono::nanoseconds ThreadCpuTime() {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user))
        return std::chrono::nanoseconds::zero();
    // Both counts are in units of 100 ns.
    const auto ticks = [](const FILETIME& time) {
        // Joins the two 32-bit halves into one tick count.
        return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return std::chrono::nanoseconds((ticks(kernel) + ticks(user)) * 100);
}

}  // namespace seo::detail
