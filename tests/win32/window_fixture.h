#pragma once
// The real Win32 window in this process, bound to its flows, with dialogs answered by the test.
#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "generation/process_state.h"
#include "win32/dialogs.h"
#include "win32/main_window.h"
#include "win32/win32_window_services.h"

namespace seo::win32::testing {

// Remembers what the window asked and answers from queues; an empty queue is Cancel.
class RecordingDialogs final : public Dialogs {
public:
    struct Message {
        std::wstring title;
        std::wstring text;
    };
    struct FileDialog {
        std::wstring title;
        std::wstring directory;
    };

    void ShowMessage(HWND owner, const std::wstring& title, const std::wstring& text) override {
        messages.push_back({title, text});
        if (realMessageBoxes) SystemDialogs().ShowMessage(owner, title, text);
    }
    std::vector<std::wstring> ChooseFiles(HWND, const std::wstring& title, const std::wstring& directory) override {
        fileDialogs.push_back({title, directory});
        if (fileAnswers.empty()) return {};
        auto answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }
    std::wstring ChooseFolder(HWND, const std::wstring& instruction, const std::wstring& start) override {
        folderInstructions.push_back(instruction);
        folderStarts.push_back(start);
        if (folderAnswers.empty()) return {};
        auto answer = folderAnswers.front();
        folderAnswers.pop_front();
        return answer;
    }
    void OpenAddress(const std::wstring& address) override { openedAddresses.push_back(address); }
    bool ShowBatchReport(HWND owner, const BatchReportView& report) override {
        reports.push_back(report);
        if (realReportWindow) return SystemDialogs().ShowBatchReport(owner, report);
        if (retryAnswers.empty()) return false;
        const bool retry = retryAnswers.front();
        retryAnswers.pop_front();
        return retry;
    }
    bool AskToExit(HWND owner) override {
        ++exitQuestions;
        if (realExitQuestion) return SystemDialogs().AskToExit(owner);
        if (exitAnswers.empty()) return false;
        const bool exit = exitAnswers.front();
        exitAnswers.pop_front();
        return exit;
    }

    std::vector<Message> messages;
    std::vector<FileDialog> fileDialogs;
    std::vector<std::wstring> folderInstructions;
    std::vector<std::wstring> folderStarts;
    std::vector<std::wstring> openedAddresses;
    std::deque<std::vector<std::wstring>> fileAnswers;
    std::deque<std::wstring> folderAnswers;
    std::vector<BatchReportView> reports;
    std::deque<bool> retryAnswers;  // what the batch details answer, in turn; false when none is left
    int exitQuestions = 0;          // how often ending the program was asked about
    std::deque<bool> exitAnswers;   // "退出" (true) or "取消", in turn; "取消" when none is left
    // The real message box, batch details window and question, for a test to find and drive.
    bool realMessageBoxes = false;
    bool realReportWindow = false;
    bool realExitQuestion = false;
};

WindowSettings TestSettings(const std::string& serviceHost = "127.0.0.1:8790");

// The window as the program makes it: created, bound, shown, its first messages handled.
class WindowUnderTest {
public:
    explicit WindowUnderTest(const WindowSettings& settings = TestSettings());
    ~WindowUnderTest();

    MainWindow& Window() { return *window_; }
    RecordingDialogs& Dialogs() { return *dialogs_; }
    WindowServices& Services() { return *services_; }
    ProcessState& State() { return state_; }

    HWND Control(std::string_view name) const { return window_->Control(name); }
    std::wstring TextOf(std::string_view name) const;
    void Click(std::string_view buttonName);
    // Selects the page as a user does, with a click on its tab.
    void ClickTab(int page);

private:
    ProcessState state_;
    std::unique_ptr<MainWindow> window_;
    RecordingDialogs* dialogs_ = nullptr;
    std::unique_ptr<Win32WindowServices> services_;
};

std::wstring WindowTextOf(HWND window);

// The visible, enabled window of this thread that the window owns, or null.
HWND OwnedWindow(HWND owner);

// Runs the routine on the window's thread once a modal window owned by the main window is open
// (a message box, the batch details): the test's hands while the program waits in that window's
// loop. The routine answers it, or the test never goes on.
void WhenModalOpens(WindowUnderTest& window, std::function<void(HWND modal)> routine);

// The texts of a dialog's static controls, in their order.
std::wstring StaticTextsOf(HWND dialog);

// A click on a label as the mouse makes it.
void ClickLabel(HWND label);

// Whether the window shows the hand cursor with the pointer over it.
bool ShowsHandCursor(HWND control);

// Every caption a label is given from now on, in order.
class CaptionRecorder {
public:
    explicit CaptionRecorder(HWND label);
    ~CaptionRecorder();
    CaptionRecorder(const CaptionRecorder&) = delete;
    CaptionRecorder& operator=(const CaptionRecorder&) = delete;
    const std::vector<std::wstring>& Captions() const { return captions_; }

private:
    static LRESULT CALLBACK Record(HWND label, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self);
    HWND label_;
    std::vector<std::wstring> captions_;
};

// Writes the window's picture to the file (in the working folder); false when it could not.
bool Screenshot(HWND window, const std::wstring& file);

// Handles this thread's messages until the condition holds; false when it still does not after
// a generous watchdog (a broken window, not a slow one).
bool PumpUntil(const std::function<bool()>& condition);

// Drops a quit request that a closed window left in this thread's queue.
void DiscardQuitRequest();

// Routines that a test runs in a child process of this program (SEO_WIN32_TEST_CHILD names one),
// for what ends the process.
using ChildRoutine = int (*)();
struct ChildRoutineRegistration {
    ChildRoutineRegistration(const char* name, ChildRoutine routine);
};
// The routine of that name, or null.
ChildRoutine FindChildRoutine(const std::string& name);

// Starts this program again with SEO_WIN32_TEST_CHILD set to `name` (and the environment
// otherwise inherited); the process handle (the caller closes it), or null.
HANDLE StartChildRoutine(const std::string& name);
// Waits for the child's end; its exit code, or -1 when it had to be ended after a generous
// watchdog. Closes the handle.
int WaitForChild(HANDLE process);
int RunChildRoutine(const std::string& name);

}  // namespace seo::win32::testing
