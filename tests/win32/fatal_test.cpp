// A fatal error on a worker thread: the box names it, and closing the box ends the process
// with exit code -1.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "generation/window_services.h"
#include "text/fatal_error.h"
#include "win32/fatal_error_box.h"
#include "window_fixture.h"

namespace seo::win32::testing {
namespace {

int FailOnAWorker() {
    InstallFatalErrorBox();
    WindowUnderTest window;
    window.Services().StartThread([] { RaiseFatalError(IndexAboveCountError()); });
    PumpUntil([] { return false; });  // the box ends the process
    return 3;
}
const ChildRoutineRegistration kFailOnAWorker("fatal-on-a-worker", &FailOnAWorker);

std::wstring TextOfBox(HWND box) {
    std::wstring text;
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[16] = {};
        ::GetClassNameW(child, className, 16);
        if (std::wstring(className) == L"Static") text += WindowTextOf(child);
    }
    return text;
}

TEST(FatalErrorBox, FromAWorkerThreadNamesTheErrorThenEndsWithMinusOne) {
    HANDLE child = StartChildRoutine("fatal-on-a-worker");
    ASSERT_NE(child, nullptr);
    HWND box = nullptr;
    const bool shown = PumpUntil([&box] {
        box = ::FindWindowW(L"#32770", L"错误");
        return box != nullptr;
    });
    EXPECT_TRUE(shown) << "no box titled 错误";
    if (shown) {
        const std::wstring text = TextOfBox(box);
        EXPECT_NE(text.find(L"错误代码：1"), std::wstring::npos);
        EXPECT_NE(text.find(L"数组成员引用下标超出定义范围"), std::wstring::npos);
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    EXPECT_EQ(WaitForChild(child), -1);
}

}  // namespace
}  // namespace seo::win32::testing
