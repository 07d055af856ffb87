// Ctrl+C on Windows: the console runs its control handler on a thread of its own, where the
// action can run as it is.
#include "cli/interrupt.h"

#include <windows.h>

#include <atomic>
#include <mutex>

namespace seo::cli {
namespace {

std::atomic<int> interruptions{0};
std::mutex actionMutex;
std::function<void()> firstAction;

[[noreturn]] void EndNow() {
    ::TerminateProcess(::GetCurrentProcess(), kInterruptedStatus);
    ::ExitProcess(kInterruptedStatus);  // not reached
}

BOOL WINAPI OnControl(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            break;
        default:
            return FALSE;
    }
    if (interruptions.fetch_add(1) > 0) EndNow();
    std::function<void()> action;
    {
        std::lock_guard lock(actionMutex);
        action = firstAction;
    }
    if (!action) EndNow();
    action();
    return TRUE;
}

}  // namespace

void InstallInterruptHandler() { ::SetConsoleCtrlHandler(OnControl, TRUE); }

void SetInterruptAction(std::function<void()> action) {
    std::lock_guard lock(actionMutex);
    firstAction = std::move(action);
}

}  // namespace seo::cli
