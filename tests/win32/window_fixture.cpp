#include "window_fixture.h"

#include <commctrl.h>

#include <utility>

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
        // Wakes for the next message (worker threads post theirs to the window), and now and
        // then for conditions that no message announces, such as a file another process writes.
        constexpr DWORD kLookAgainMilliseconds = 50;
        ::MsgWaitForMultipleObjectsEx(0, nullptr, kLookAgainMilliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

namespace {

std::vector<std::pair<std::string, ChildRoutine>>& ChildRoutines() {
    static std::vector<std::pair<std::string, ChildRoutine>> routines;
    return routines;
}

}  // namespace

ChildRoutineRegistration::ChildRoutineRegistration(const char* name, ChildRoutine routine) {
    ChildRoutines().emplace_back(name, routine);
}

ChildRoutine FindChildRoutine(const std::string& name) {
    for (const auto& [known, routine] : ChildRoutines()) {
        if (known == name) return routine;
    }
    return nullptr;
}

HANDLE StartChildRoutine(const std::string& name) {
    wchar_t program[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    ::SetEnvironmentVariableW(L"SEO_WIN32_TEST_CHILD", std::wstring(name.begin(), name.end()).c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + std::wstring(program) + L"\"";
    const BOOL started = ::CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                          &startup, &process);
    ::SetEnvironmentVariableW(L"SEO_WIN32_TEST_CHILD", nullptr);
    if (!started) return nullptr;
    ::CloseHandle(process.hThread);
    return process.hProcess;
}

int WaitForChild(HANDLE process) {
    if (!process) return -1;
    DWORD exitCode = static_cast<DWORD>(-1);
    if (::WaitForSingleObject(process, 120'000) == WAIT_OBJECT_0) {
        ::GetExitCodeProcess(process, &exitCode);
    } else {
        ::TerminateProcess(process, static_cast<UINT>(-1));
        ::WaitForSingleObject(process, INFINITE);
    }
    ::CloseHandle(process);
    return static_cast<int>(exitCode);
}

int RunChildRoutine(const std::string& name) { return WaitForChild(StartChildRoutine(name)); }

void DiscardQuitRequest() {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

}  // namespace seo::win32::testing
