#pragma once
// The window services on Qt: controls are found by object name under the window.
#include <memory>
#include <mutex>

#include "app/dialogs.h"
#include "generation/window_services.h"
#include "window/dialog_folders.h"

class QWidget;

namespace seo {

class QtWindowServices final : public WindowServices {
public:
    QtWindowServices(QWidget& window, std::unique_ptr<Dialogs> dialogs);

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
    // Workers may post after the window is gone (the services outlive it): the pointer is
    // cleared, under the lock, while the window is destroyed.
    struct PostTarget {
        std::mutex mutex;
        QWidget* window = nullptr;
    };

    QWidget& window_;
    std::unique_ptr<Dialogs> dialogs_;
    std::shared_ptr<PostTarget> postTarget_;
    window::DialogFolders folders_;
};

}  // namespace seo
