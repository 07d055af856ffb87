/*
 * Reads the calling thread's CPU clock; a failed read reports zero instead of an error.
 */
#include "json/thread_cpu_time.h"

#include <time.h>

namespace seo::detail {

std::chrono::nanoseconds ThreadCpuTime() {
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return std::chrono::nanoseconds::zero();
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace seo::detail
