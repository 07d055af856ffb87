#include "win32/message_loop.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "generation/wait_due_time.h"
#include "win32/main_window.h"

namespace seo::win32 {
namespace {

MainWindow* keyWindow = nullptr;

}  // namespace

void SetKeyWindow(MainWindow* window) { keyWindow = window; }

void DispatchWindowMessage(MSG& message) {
    if (keyWindow && keyWindow->HandleKeys(message)) return;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

int RunMessageLoop() {
    MSG message{};
    for (;;) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(message.wParam);
        if (got == -1) return -1;
        DispatchWindowMessage(message);
    }
}

void DispatchPendingMessages() {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        if (message.message == WM_QUIT) return;
        if (!::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return;
        if (message.message == WM_QUIT) {
            // Another quit request got in between: it stays for the main loop.
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        DispatchWindowMessage(message);
    }
}

bool PumpingWait(std::optional<std::int32_t> amount, std::int32_t unit) {
    using Clock = std::chrono::steady_clock;
    const std::int64_t due = PumpingWaitDueTime(amount, unit);
    if (due >= 0) {
        DispatchPendingMessages();
        return true;
    }
    // Counted in 100 ns steps from the start, so even the endless wait cannot overflow; the timer
    // is set a day at a time at most.
    const std::int64_t total =
        due == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max() : -due;
    constexpr std::int64_t kLongestStep = 24LL * 60 * 60 * 10'000'000;
    const Clock::time_point start = Clock::now();
    HANDLE timer = ::CreateWaitableTimerW(nullptr, FALSE, nullptr);
    if (!timer) {
        DispatchPendingMessages();
        return true;
    }
    for (;;) {
        const std::int64_t elapsed =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count() / 100;
        if (elapsed >= total) break;
        LARGE_INTEGER dueTime{};
        dueTime.QuadPart = -std::min(total - elapsed, kLongestStep);
        if (!::SetWaitableTimer(timer, &dueTime, 0, nullptr, nullptr, FALSE)) break;
        for (;;) {
            const DWORD woken = ::MsgWaitForMultipleObjects(1, &timer, FALSE, INFINITE, QS_ALLINPUT);
            if (woken == WAIT_OBJECT_0) break;
            if (woken == WAIT_FAILED) {
                // Nothing to wait on: end early rather than spin.
                ::CloseHandle(timer);
                DispatchPendingMessages();
                return true;
            }
            DispatchPendingMessages();
            // A quit request left in the queue would wake the wait at once, again and again.
            MSG next{};
            if (::PeekMessageW(&next, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) {
                ::WaitForSingleObject(timer, INFINITE);
                break;
            }
        }
    }
    ::CloseHandle(timer);
    return true;
}

}  // namespace seo::win32
