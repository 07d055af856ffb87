#include "win32/fatal_error_box.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "win32/wide_text.h"
#include "window/window_description.h"

namespace seo::win32 {
namespace {

std::atomic<bool> reportStarted{false};
thread_local bool reportingOnThisThread = false;

// Made when the box is installed, so that reporting needs no conversion of its own.
const std::wstring& BoxTitle() {
    static const std::wstring title = Utf8ToWide(window::kFatalErrorTitle);
    return title;
}

[[noreturn]] void EndProcess() {
    std::fflush(nullptr);
    ::ExitProcess(static_cast<UINT>(-1));
}

[[noreturn]] void WriteToStandardErrorAndEnd(const FatalError& error) {
    const Text text = FatalErrorText(error);
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    EndProcess();
}

void ReportFatalError(const FatalError& error) {
    // Failing again while the box is being built (memory, most likely): no box to be had.
    if (reportingOnThisThread) WriteToStandardErrorAndEnd(error);
    // One report per process; any other thread that fails meanwhile waits to be ended with it.
    if (reportStarted.exchange(true)) {
        for (;;) ::Sleep(INFINITE);
    }
    reportingOnThisThread = true;
    // A message box runs its own loop on whichever thread shows it; task-modal keeps the
    // window from taking input meanwhile.
    ::MessageBoxW(nullptr, TextToMultiLine(FatalErrorText(error)).c_str(), BoxTitle().c_str(),
                  MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
    EndProcess();
}

}  // namespace

void InstallFatalErrorBox() {
    BoxTitle();
    SetFatalErrorHandler(&ReportFatalError);
}

}  // namespace seo::win32
