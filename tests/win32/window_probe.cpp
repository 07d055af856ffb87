/*
 * Probes a window from its own thread, counting WM_NULL round trips answered and unanswered within
 * five seconds and keeping the longest wait. The thread starts in the constructor; thread_ is
 * declared after stop_, so the event exists first. Stop sets the manual-reset event and joins; the
 * destructor stops before closing the event.
 */
#include "window_probe.h"

namespace seo::win32::testing {

WindowProbe::WindowProbe(HWND window)
    : window_(window), stop_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), thread_([this] { Probe(); }) {}

WindowProbe::~WindowProbe() {
    Stop();
    ::CloseHandle(stop_);
}

void WindowProbe::Stop() {
    ::SetEvent(stop_);
    if (thread_.joinable()) thread_.join();
}

void WindowProbe::Probe() {
    // The pause between probes is the probe's own pace, not a condition of the test.
    constexpr DWORD kPace = 100;
    do {
        const ULONGLONG start = ::GetTickCount64();
        DWORD_PTR result = 0;
        const LRESULT sent =
            ::SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, kNotRespondingMilliseconds, &result);
        const auto waited = static_cast<DWORD>(::GetTickCount64() - start);
        if (waited > longest_.load()) longest_.store(waited);
        (sent ? answered_ : unanswered_).fetch_add(1);
    } while (::WaitForSingleObject(stop_, kPace) == WAIT_TIMEOUT);
}

}  // namespace seo::win32::testing
