#pragma once
// The window services on the Win32 API: controls are found by their IDs under the window.
#include <memory>

#include "generation/window_services.h"
#include "win32/dialogs.h"
#include "win32/main_window.h"
#include "window/dialog_folders.h"

namespace seo::win32 {

class Win32WindowServices final : public WindowServices {
public:
    Win32WindowServices(MainWindow& window, std::unique_ptr<Dialogs> dialogs);

    void SetLabelCaption(std::string_view control, const Text& caption) override;
    void SetLabelPathHint(std::string_view control, const NativePath& path) override;
    Text GetEditText(std::string_view control) override;
    void SetEditText(std::string_view control, const Text& text) override;
    void SetButtonEnabled(std::string_view control, bool enabled) override;

    void ShowMessage(const Text& text) override;
    std::vector<NativePath> ChooseFilesToOpen(const Text& title) override;
    NativePath ChooseFolder(const Text& instruction) override;
    bool ShowBatchReport(const BatchReport& report) override;
    bool PumpingWait(std::optional<std::int32_t> amount = std::nullopt, std::int32_t unit = 0) override;
    void OpenAddress(const Text& url) override;

    void PostToWindow(int delayMilliseconds, std::function<void()> routine) override;

    // Modal: whether to end the program though work would be lost (window/exit_guard.h).
    bool AskToExit();

private:
    MainWindow& window_;
    std::unique_ptr<Dialogs> dialogs_;
    // Workers post after the window is gone: the queue outlives it.
    std::shared_ptr<MainWindow::PostQueue> posts_;
    window::DialogFolders folders_;
};

// A batch's details as the window shows them.
BatchReportView BatchReportRows(const BatchReport& report);

// The folder the program was started from, where the open dialog starts.
std::wstring ProgramDirectory();

}  // namespace seo::win32
