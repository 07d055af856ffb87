/*
 * Turns an amount and unit into a negative count of 100-nanosecond intervals, clamped to the
 * 64-bit range.
 */
#include "generation/wait_due_time.h"

#include <limits>

namespace seo {

std::int64_t PumpingWaitDueTime(std::optional<std::int32_t> amount, std::int32_t unit) {
    constexpr double kForever = 18'000'000.0;
    double count = 0;
    double factor = 1;
    // The endless wait squares 18,000,000, giving 3.24e14 milliseconds, about -3.24e18 intervals.
    if (!amount && unit == 0) {
        count = kForever;
        factor = kForever;
    } else {
        count = amount.value_or(0);
        switch (unit) {
            case 0: factor = 1; break;
            case 1: factor = 1000; break;
            case 2: factor = 60'000; break;
            case 3: factor = 3'600'000; break;
            default: factor = unit; break;
        }
    }
    // Example: amount 5, unit 1 gives 5 * 1000 * -10000 = -50,000,000, five seconds from now.
    const double due = count * factor * -10'000.0;
    // The largest products do not fit a 64-bit count; saturate instead of overflowing.
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (due <= -kLimit) return std::numeric_limits<std::int64_t>::min();
    if (due >= kLimit) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(due);  // truncates toward zero
}

}  // namespace seo
