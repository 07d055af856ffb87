// Fatal errors, whichever thread hits them: the box names the error, and closing the box ends
// the process with exit code -1. Each case runs in a child process of the test program.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "generation/window_services.h"
#include "text/fatal_error.h"
#include "win32/fatal_error_box.h"
#include "window_fixture.h"

namespace seo::win32::testing {
namespace {

// More than a 64-bit Windows process can address, so no heap grants it; the message gives the
// size as its 32-bit number, here 1500000000.
constexpr std::size_t kRefusedBytes = (std::size_t{1} << 48) + 1'500'000'000;

void AllocateTheRefusedBytes() {
    static char* volatile sink;
    sink = new char[kRefusedBytes];
    sink[0] = 1;
}

int RunFatalChild(void (*trigger)(WindowServices&)) {
    InstallFatalErrorBox();
    WindowUnderTest window;
    trigger(window.Services());
    PumpUntil([] { return false; });  // the box ends the process
    return 3;
}

int IndexAboveCountOnAWorker() {
    return RunFatalChild([](WindowServices& services) {
        services.StartThread([] { RaiseFatalError(IndexAboveCountError()); });
    });
}
int ExhaustedMemoryOnAWorker() {
    return RunFatalChild([](WindowServices& services) { services.StartThread(&AllocateTheRefusedBytes); });
}
int ExhaustedMemoryOnTheWindowThread() {
    return RunFatalChild([](WindowServices& services) { services.PostToWindow(0, &AllocateTheRefusedBytes); });
}
const ChildRoutineRegistration kIndexAboveCountOnAWorker("fatal-index-above-worker", &IndexAboveCountOnAWorker);
const ChildRoutineRegistration kExhaustedMemoryOnAWorker("fatal-memory-worker", &ExhaustedMemoryOnAWorker);
const ChildRoutineRegistration kExhaustedMemoryOnTheWindowThread("fatal-memory-window",
                                                                &ExhaustedMemoryOnTheWindowThread);

struct FatalCase {
    const char* routine;
    std::wstring text;
};

const FatalCase kFatalCases[] = {
    {"fatal-index-above-worker",
     L"运行时出错!\r\n\r\n错误代码：1\r\n\r\n错误信息：数组成员引用下标超出定义范围\r\n"},
    {"fatal-memory-worker", L"运行时出错!\r\n\r\n错误信息：分配 1500000000 字节内存失败!\r\n"},
    {"fatal-memory-window", L"运行时出错!\r\n\r\n错误信息：分配 1500000000 字节内存失败!\r\n"},
};

TEST(FatalErrorBox, NamesTheErrorThenEndsWithMinusOne) {
    for (const FatalCase& c : kFatalCases) {
        SCOPED_TRACE(c.routine);
        HANDLE child = StartChildRoutine(c.routine);
        ASSERT_NE(child, nullptr);
        HWND box = nullptr;
        std::wstring text;
        // The box is found as soon as it exists, before its text is in; a child that ends
        // without the box (an uncaught exception, say) ends the wait too.
        PumpUntil([&] {
            box = ::FindWindowW(L"#32770", L"错误");
            if (box != nullptr) text = StaticTextsOf(box);
            if (text == c.text) return true;
            return ::WaitForSingleObject(child, 0) == WAIT_OBJECT_0;
        });
        const bool shown = box != nullptr;
        EXPECT_TRUE(shown) << "no box titled 错误";
        if (shown) {
            EXPECT_EQ(text, c.text);
            ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
        EXPECT_EQ(WaitForChild(child), -1);
    }
}

}  // namespace
}  // namespace seo::win32::testing
