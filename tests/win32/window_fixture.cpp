#include "window_fixture.h"

#include <commctrl.h>

#include "win32/message_loop.h"
#include "win32/window_bindings.h"

namespace seo::win32::testing {

WindowSettings TestSettings(const std::string& serviceHost) {
    return {serviceHost, "127.0.0.1:8791", "800000001", "800000002"};
}

WindowUnderTest::WindowUnderTest(const WindowSettings& settings)
    : window_(std::make_unique<MainWindow>(settings)) {
    auto dialogs = std::make_unique<RecordingDialogs>();
    dialogs_ = dialogs.get();
    services_ = std::make_unique<Win32WindowServices>(*window_, std::move(dialogs));
    BindWindow(*window_, *services_, state_);
    SetKeyWindow(window_.get());
    window_->Show();
    DispatchPendingMessages();
}

WindowUnderTest::~WindowUnderTest() {
    SetKeyWindow(nullptr);
    window_.reset();
    DiscardQuitRequest();
}

std::wstring WindowTextOf(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

std::wstring WindowUnderTest::TextOf(std::string_view name) const { return WindowTextOf(Control(name)); }

void WindowUnderTest::Click(std::string_view buttonName) {
    ::SendMessageW(Control(buttonName), BM_CLICK, 0, 0);
    DispatchPendingMessages();
}

void WindowUnderTest::ClickTab(int page) {
    HWND tabs = window_->TabControl();
    RECT tab{};
    TabCtrl_GetItemRect(tabs, page, &tab);
    const LPARAM at = MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    ::PostMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(tabs, WM_LBUTTONUP, 0, at);
    DispatchPendingMessages();
}

bool PumpUntil(const std::function<bool()>& condition) {
    constexpr DWORD kWatchdogMilliseconds = 120'000;
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        DispatchPendingMessages();
        if (condition()) return true;
        const ULONGLONG elapsed = ::GetTickCount64() - start;
        if (elapsed >= kWatchdogMilliseconds) return false;
        // Wakes for the next message; worker threads post theirs to the window.
        ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(kWatchdogMilliseconds - elapsed), QS_ALLINPUT,
                                      MWMO_INPUTAVAILABLE);
    }
}

void DiscardQuitRequest() {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

}  // namespace seo::win32::testing
