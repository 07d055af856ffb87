/*
 * Builds the real main window in the test process and drives it as a user would: posted mouse
 * clicks, cursor queries, reading texts, waiting for modal windows and pumping until a condition
 * holds. WindowUnderTest creates the window, puts RecordingDialogs behind the services so every
 * dialog is recorded and answered from queues, binds the flows, shows the window and handles its
 * first messages; its destructor clears the key window and drops the quit request left by
 * destroying it. Child routines register by name in a static list, and the program restarts itself
 * with SEO_WIN32_TEST_CHILD set to run one in a separate process.
 */
#include "window_fixture.h"

#include <commctrl.h>

#include <utility>

#include "win32/exit_question.h"
#include "win32/message_loop.h"
#include "window/window_bindings.h"
#include "window_capture.h"

namespace seo::win32::testing {

WindowSettings TestSettings(const std::string& serviceHost) {
    return {serviceHost, "127.0.0.1:8791", "800000001", "800000002"};
}

WindowUnderTest::WindowUnderTest(const WindowSettings& settings)
    : window_(std::make_unique<MainWindow>(settings)) {
    // The services own the dialogs once moved in; dialogs_ keeps a raw pointer that is valid while
    // services_ lives.
    auto dialogs = std::make_unique<RecordingDialogs>();
    dialogs_ = dialogs.get();
    services_ = std::make_unique<Win32WindowServices>(*window_, std::move(dialogs));
    BindWindow(*window_, *services_, state_);
    AskBeforeExit(*window_, *services_, state_);
    SetKeyWindow(window_.get());
    window_->Show();
    // Everything is bound and shown before this first pump, so the constructor returns with the
    // first messages handled by the bound flows.
    DispatchPendingMessages();
}

WindowUnderTest::~WindowUnderTest() {
    SetKeyWindow(nullptr);
    // Destroying the window can leave WM_QUIT queued; dropping it keeps later pumps in this thread
    // from seeing it.
    window_.reset();
    DiscardQuitRequest();
}

std::wstring WindowTextOf(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    // The buffer has room for the terminator; the resize keeps only what GetWindowTextW copied,
    // which can be less than the reported length.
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
    // The tab's centre in the tab control's client coordinates, as mouse-message lParams expect.
    const LPARAM at = MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    ::PostMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(tabs, WM_LBUTTONUP, 0, at);
    DispatchPendingMessages();
}

namespace {

struct OwnedSearch {
    HWND owner;
    HWND found = nullptr;
};

BOOL CALLBACK FindOwned(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<OwnedSearch*>(context);
    // Skips windows of other owners and any that are hidden or disabled; TRUE continues the walk.
    if (::GetWindow(window, GW_OWNER) != search.owner || !::IsWindowVisible(window) || !::IsWindowEnabled(window)) {
        return TRUE;
    }
    search.found = window;
    // FALSE stops the enumeration at the first match.
    return FALSE;
}

}  // namespace

HWND OwnedWindow(HWND owner) {
    if (!owner) return nullptr;
    OwnedSearch search{owner};
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindOwned, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void WhenModalOpens(WindowUnderTest& window, std::function<void(HWND modal)> routine) {
    // Looks again on each turn of whichever loop runs, never inside a loop of its own: the
    // modal window's loop may not have started yet.
    window.Services().PostToWindow(0, [&window, routine = std::move(routine)]() mutable {
        HWND modal = OwnedWindow(window.Window().Handle());
        if (modal) {
            routine(modal);
        } else {
            WhenModalOpens(window, std::move(routine));
        }
    });
}

// A box lays itself out after its text is in, destroying the buttons it does not use, so a walk
// along its children can meet one that is gone; the enumeration takes its list first.
std::wstring StaticTextsOf(HWND dialog) {
    std::wstring text;
    ::EnumChildWindows(
        dialog,
        [](HWND child, LPARAM into) -> BOOL {
            // 16 characters hold "Static"; longer class names are cut off and cannot match.
            wchar_t className[16] = {};
            ::GetClassNameW(child, className, 16);
            if (::lstrcmpiW(className, L"Static") == 0) *reinterpret_cast<std::wstring*>(into) += WindowTextOf(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&text));
    return text;
}

void ClickLabel(HWND label) {
    RECT box{};
    ::GetClientRect(label, &box);
    // The centre of the client area, in client coordinates.
    const LPARAM at = MAKELPARAM(box.right / 2, box.bottom / 2);
    ::PostMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(label, WM_LBUTTONUP, 0, at);
    DispatchPendingMessages();
}

bool ShowsHandCursor(HWND control) {
    // What the window system asks the control under the pointer as it moves.
    const HCURSOR before = ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    ::SendMessageW(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // System cursors loaded with a null instance are shared, so comparing handles works.
    const bool hand = ::GetCursor() == ::LoadCursorW(nullptr, IDC_HAND);
    ::SetCursor(before);
    return hand;
}

constexpr UINT_PTR kRecorderSubclass = 100;

CaptionRecorder::CaptionRecorder(HWND label) : label_(label) {
    ::SetWindowSubclass(label_, &CaptionRecorder::Record, kRecorderSubclass, reinterpret_cast<DWORD_PTR>(this));
}

CaptionRecorder::~CaptionRecorder() {
    if (::IsWindow(label_)) ::RemoveWindowSubclass(label_, &CaptionRecorder::Record, kRecorderSubclass);
}

LRESULT CALLBACK CaptionRecorder::Record(HWND label, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR self) {
    if (message == WM_SETTEXT && lParam) {
        // Copies each caption at WM_SETTEXT before passing it on, so captions replaced before any
        // paint are still kept.
        reinterpret_cast<CaptionRecorder*>(self)->captions_.emplace_back(reinterpret_cast<const wchar_t*>(lParam));
    }
    // Removes itself at WM_NCDESTROY, the last message a window gets, so a label destroyed before
    // the recorder keeps no subclass pointing at it; the destructor's IsWindow check covers that
    // case.
    if (message == WM_NCDESTROY) ::RemoveWindowSubclass(label, &CaptionRecorder::Record, kRecorderSubclass);
    return ::DefSubclassProc(label, message, wParam, lParam);
}

bool Screenshot(HWND window, const std::wstring& file) { return WritePng(CaptureWindow(window), file); }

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
    // A function-local static is built on first use, so registrations from static initializers in
    // other files find it whatever the initialization order.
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
    // Only the quoted program path, so the child gets no other arguments.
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
    // After 120 s the child is ended and waited for, so the handle is never closed on a running
    // process; exitCode then stays -1.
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
    // Removes every WM_QUIT; other messages stay queued.
    while (::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

}  // namespace seo::win32::testing
