// The program ends at once while a run waits on a service that never answers: Esc, or the
// frame's close button. The program runs as it does for a user, in a child process of this
// one, and this process drives its window from outside.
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

int ProgramAgainstTheSilentService() { EndProgram(ProgramMain(TestSettings(Environment(L"SEO_TEST_SILENT_HOST")))); }
const ChildRoutineRegistration kProgramAgainstTheSilentService("program-against-silent-service",
                                                               &ProgramAgainstTheSilentService);

struct ProgramSearch {
    DWORD process;
    HWND found = nullptr;
};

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

HWND ControlOf(HWND main, std::string_view name) {
    return ::GetDlgItem(::GetDlgItem(main, kTabControlId), ControlId(name));
}

struct EndCase {
    const char* name;
    void (*end)(HWND main);
};

const EndCase kEndCases[] = {
    {"Esc in the article box",
     [](HWND main) {
         HWND source = ControlOf(main, control::kSourceBox);
         ::PostMessageW(source, WM_KEYDOWN, VK_ESCAPE, 1);
         ::PostMessageW(source, WM_KEYUP, VK_ESCAPE, 1 | (1u << 30) | (1u << 31));
     }},
    {"the frame's close button", [](HWND main) { ::PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0); }},
};

TEST(WindowExit, EndingDuringARunEndsTheProgramAtOnce) {
    const std::wstring log = WideEnvironment(L"SEO_TEST_SILENT_LOG");
    ASSERT_FALSE(log.empty()) << "run under tests/win32/with-service";
    for (const EndCase& c : kEndCases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = CountLines(log);
        HANDLE child = StartChildRoutine("program-against-silent-service");
        ASSERT_NE(child, nullptr);
        ProgramSearch search{::GetProcessId(child)};
        const bool shown = PumpUntil([&] {
            ::EnumWindows(&FindProgramWindow, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr || ::WaitForSingleObject(child, 0) == WAIT_OBJECT_0;
        });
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
        EXPECT_TRUE(PumpUntil([&] { return CountLines(log) > before && !::IsWindowEnabled(generate); }))
            << "the run's request never reached the service";
        EXPECT_EQ(WindowTextOf(ControlOf(main, control::kStatusLabel)), L"内容正在处理，请稍后！");
        // The run waits on its worker: the window answers.
        DWORD_PTR result = 0;
        EXPECT_NE(::SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result), 0);

        const ULONGLONG start = ::GetTickCount64();
        c.end(main);
        EXPECT_EQ(WaitForChild(child), 0);
        std::printf("%s: the program ended %llu ms after it was asked to\n", c.name,
                    static_cast<unsigned long long>(::GetTickCount64() - start));
    }
}

}  // namespace
}  // namespace seo::win32::testing
