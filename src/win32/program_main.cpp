#include "win32/program_main.h"

#include <windows.h>
#include <ole2.h>

#include <memory>

#include "win32/dialogs.h"
#include "win32/exit_question.h"
#include "win32/fatal_error_box.h"
#include "win32/main_window.h"
#include "win32/message_loop.h"
#include "win32/win32_window_services.h"
#include "window/window_bindings.h"

namespace seo::win32 {

int ProgramMain(const WindowSettings& settings) {
    // The web browser control is activated in place, which wants OLE on the window's thread.
    const bool ole = SUCCEEDED(::OleInitialize(nullptr));
    StartProgram();
    InstallFatalErrorBox();
    {
        MainWindow window(settings);
        // Batch workers use the services (their file operations) after the window is gone: they
        // live until the process ends.
        auto* services = new Win32WindowServices(window, std::make_unique<SystemDialogs>());
        BindWindow(window, *services, TheProcessState());
        AskBeforeExit(window, *services, TheProcessState());
        SetKeyWindow(&window);
        window.Show();
        RunMessageLoop();
        SetKeyWindow(nullptr);
    }
    if (ole) ::OleUninitialize();
    return 0;
}

}  // namespace seo::win32
