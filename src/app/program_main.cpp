#include "app/program_main.h"

#include <QApplication>

#include <memory>

#include "app/dialogs.h"
#include "app/exit_question.h"
#include "app/fatal_error_box.h"
#include "app/main_window.h"
#include "app/qt_window_services.h"
#include "app/toolkit_translation.h"
#include "app/window_icon.h"
#include "window/window_bindings.h"

namespace seo {

int ProgramMain(int& argc, char** argv, const WindowSettings& settings) {
    // The web view shares its drawing contexts with the window.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("seo-rewriter"));
    QGuiApplication::setWindowIcon(ProgramIcon());
    InstallToolkitTranslation(application);
    return RunProgramWindow(settings, std::make_unique<QtDialogs>());
}

int RunProgramWindow(const WindowSettings& settings, std::unique_ptr<Dialogs> dialogs) {
    StartProgram();
    InstallFatalErrorBox();

    MainWindow window(settings);
    // Batch workers use the services (its file operations) after the window is gone: it lives
    // until the process ends.
    auto* services = new QtWindowServices(window, std::move(dialogs));
    BindWindow(window, *services, TheProcessState());
    AskBeforeExit(window, *services, TheProcessState());
    window.show();
    QApplication::exec();

    // No box can be shown without the application.
    SetFatalErrorHandler(nullptr);
    return 0;
}

int ProgramMain(int& argc, char** argv) { return ProgramMain(argc, argv, CompiledWindowSettings()); }

}  // namespace seo
