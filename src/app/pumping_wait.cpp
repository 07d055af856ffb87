#include "app/pumping_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

namespace seo {

bool PumpingWait(std::optional<std::int32_t> amount, std::int32_t unit) {
    using Clock = std::chrono::steady_clock;
    const std::int64_t due = PumpingWaitDueTime(amount, unit);
    if (due >= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return true;
    }
    // Counted in 100 ns steps from the start, so even the endless wait cannot overflow.
    const std::int64_t total =
        due == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max() : -due;
    const Clock::time_point start = Clock::now();
    // What is pending is handled even when the thread first runs again after its whole wait.
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    // The timer only wakes the dispatcher; its expiry is what ends a quiet wait.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    constexpr std::int64_t kLongestStepMs = 24 * 60 * 60 * 1000;
    for (;;) {
        const std::int64_t elapsed =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count() / 100;
        if (elapsed >= total) break;
        const std::int64_t remainingMs = (total - elapsed) / 10'000 + 1;
        const auto step = static_cast<int>(std::min(remainingMs, kLongestStepMs));
        if (!QCoreApplication::instance()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(step));
            continue;
        }
        wake.start(step);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace seo
