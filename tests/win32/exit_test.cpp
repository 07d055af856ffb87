// The program ends at once while a run waits on a service that never answers: Esc, or the
// frame's close button, asks first; "取消" (Esc in the question) keeps it running, "退出" ends it.
// The program runs as it does for a user, in a child process of this one, and this process
// drives its window and its question from outside.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "generation/control_names.h"
#include "win32/main_window.h"
#include "win32/program_main.h"
#include "win32/control_ids.h"
#include "flow_helpers.h"
#include "window_fixture.h"

namespace seo::win32::testing {
namespace {

// Runs in the child process: the real program main against the host in SEO_TEST_SILENT_HOST, ended
// through EndProgram.
int ProgramAgainstTheSilentService() { EndProgram(ProgramMain(TestSettings(Environment(L"SEO_TEST_SILENT_HOST")))); }
// The name is the one StartChildRoutine is given below.
const ChildRoutineRegistration kProgramAgainstTheSilentService("program-against-silent-service",
                                                               &ProgramAgainstTheSilentService);

struct ProgramSearch {
    DWORD process;
    HWND found = nullptr;
};

// Skips windows of other processes, of other classes, or hidden ones. A class name longer than 63
// characters is cut short and never matches. Returning FALSE stops EnumWindows at the first match.
BOOL CALLBACK FindProgramWindow(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<ProgramSearch*>(context);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    wchar_t className[64] = {};
    ::GetClassNameW(window, className, 64);
    if (process != search.process || std::wstring(className) != L"SeoRewriterMainWindow" || !::IsWindowVisible(window)) {
        return TRUE;
    }
    search.found = window;
    return FALSE;
}

struct QuestionSearch {
    HWND owner;
    HWND found = nullptr;
};

// #32770 is the standard dialog class; the question must also be visible and owned by the
// program's main window.
BOOL CALLBACK FindQuestion(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<QuestionSearch*>(context);
    wchar_t className[16] = {};
    ::GetClassNameW(window, className, 16);
    if (::GetWindow(window, GW_OWNER) != search.owner || std::wstring(className) != L"#32770" ||
        !::IsWindowVisible(window)) {
        return TRUE;
    }
    search.found = window;
    return FALSE;
}

// The question the program shows over its window, once it is there; null when none came.
HWND WaitForQuestion(HWND main, HANDLE child) {
    QuestionSearch search{main};
    PumpUntil([&] {
        // Reset on every poll, so a question that closed between polls is not reported.
        search.found = nullptr;
        ::EnumWindows(&FindQuestion, reinterpret_cast<LPARAM>(&search));
        // A child that has exited also ends the wait, and null is returned.
        return search.found != nullptr || ::WaitForSingleObject(child, 0) == WAIT_OBJECT_0;
    });
    return search.found;
}

// An edit box's text in another process: asked of the box itself, which GetWindowText does not.
std::wstring EditTextOf(HWND box) {
    // The buffer has one more character for the terminator. WM_GETTEXT returns the count copied
    // without it, so "等待中的文章" takes 7 and is trimmed to 6.
    const auto length = static_cast<std::size_t>(::SendMessageW(box, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(length + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::SendMessageW(box, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

// Unlike the other file's PressEscape, no scan code is set; bits 30 and 31 mark the key-up as a
// release.
void PressEscapeIn(HWND window) {
    ::PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 1);
    ::PostMessageW(window, WM_KEYUP, VK_ESCAPE, 1 | (1u << 30) | (1u << 31));
}

HWND ControlOf(HWND main, std::string_view name) {
    // The controls are children of the tab control, not of the main window, so the lookup goes
    // through it.
    return ::GetDlgItem(::GetDlgItem(main, kTabControlId), ControlId(name));
}

struct EndCase {
    const char* name;
    void (*end)(HWND main);
};

const EndCase kEndCases[] = {
    {"Esc in the article box",
     [](HWND main) {
         PressEscapeIn(ControlOf(main, control::kSourceBox));
     }},
    {"the frame's close button", [](HWND main) { ::PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0); }},
};

TEST(WindowExit, EndingDuringARunEndsTheProgramAtOnce) {
    const std::wstring log = WideEnvironment(L"SEO_TEST_SILENT_LOG");
    // Each request the silent service receives adds a line to this log.
    ASSERT_FALSE(log.empty()) << "run under tests/win32/with-service";
    for (const EndCase& c : kEndCases) {
        SCOPED_TRACE(c.name);
        // Counted again for each case, since earlier cases and other tests add lines too.
        const std::size_t before = CountLines(log);
        HANDLE child = StartChildRoutine("program-against-silent-service");
        ASSERT_NE(child, nullptr);
        ProgramSearch search{::GetProcessId(child)};
        const bool shown = PumpUntil([&] {
            ::EnumWindows(&FindProgramWindow, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr || ::WaitForSingleObject(child, 0) == WAIT_OBJECT_0;
        });
        // On any failure the child is killed and awaited, so the next case starts with no program
        // left over.
        if (!shown || !search.found) {
            ADD_FAILURE() << "the program showed no window";
            ::TerminateProcess(child, 1);
            WaitForChild(child);
            continue;
        }
        HWND main = search.found;
        ::SendMessageW(ControlOf(main, control::kSourceBox), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"等待中的文章"));
        HWND generate = ControlOf(main, control::kGenerateButton);
        ::PostMessageW(generate, BM_CLICK, 0, 0);
        // The run has started when the log has a new line and the generate button is disabled.
        EXPECT_TRUE(PumpUntil([&] { return CountLines(log) > before && !::IsWindowEnabled(generate); }))
            << "the run's request never reached the service";
        EXPECT_EQ(WindowTextOf(ControlOf(main, control::kStatusLabel)), L"内容正在处理，请稍后！");
        // The run waits on its worker: the window answers.
        DWORD_PTR result = 0;
        // A nonzero return means the window thread answered WM_NULL within 5000 ms while the
        // request still waits.
        EXPECT_NE(::SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result), 0);

        // Asked first: Esc in the question keeps everything.
        c.end(main);
        HWND question = WaitForQuestion(main, child);
        if (!question) {
            ADD_FAILURE() << "no question";
            ::TerminateProcess(child, 1);
            WaitForChild(child);
            continue;
        }
        EXPECT_EQ(WindowTextOf(question), L"信息：");
        EXPECT_NE(StaticTextsOf(question).find(L"确定要退出吗？"), std::wstring::npos) << StaticTextsOf(question);
        EXPECT_EQ(WindowTextOf(::GetDlgItem(question, IDOK)), L"退出");
        EXPECT_EQ(WindowTextOf(::GetDlgItem(question, IDCANCEL)), L"取消");
        // Esc must close only the question: the child keeps running, the article stays and the
        // button stays disabled.
        PressEscapeIn(question);
        EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(question); })) << "Esc left the question open";
        EXPECT_EQ(::WaitForSingleObject(child, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the program ended";
        EXPECT_EQ(EditTextOf(ControlOf(main, control::kSourceBox)), L"等待中的文章");
        EXPECT_FALSE(::IsWindowEnabled(generate)) << "the run is still going";

        // Asked again: "退出" ends it at once.
        c.end(main);
        question = WaitForQuestion(main, child);
        if (!question) {
            ADD_FAILURE() << "no second question";
            ::TerminateProcess(child, 1);
            WaitForChild(child);
            continue;
        }
        // Timed from posting "退出" until the child exits; the time is printed, not checked.
        const ULONGLONG start = ::GetTickCount64();
        ::PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(question, IDOK)));
        // WaitForChild gives the child's exit code, which must be 0.
        EXPECT_EQ(WaitForChild(child), 0);
        std::printf("%s: the program ended %llu ms after it was asked to\n", c.name,
                    static_cast<unsigned long long>(::GetTickCount64() - start));
    }
}

}  // namespace
}  // namespace seo::win32::testing
