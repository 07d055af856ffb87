#pragma once
// The modal dialogs and the shell behind the window services, kept apart so that tests can
// answer them without a person at the screen.
#include <windows.h>

#include <string>
#include <vector>

#include "win32/batch_report_window.h"

namespace seo::win32 {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Modal, OK only, no icon.
    virtual void ShowMessage(HWND owner, const std::wstring& title, const std::wstring& text) = 0;
    // Existing files only, several at once, text files offered first (window/dialog_folders.h),
    // opening in `directory`; full paths, empty on Cancel.
    virtual std::vector<std::wstring> ChooseFiles(HWND owner, const std::wstring& title,
                                                  const std::wstring& directory) = 0;
    // A folder, starting at `start` (the system's own start when empty); a path may be typed.
    // Empty on Cancel.
    virtual std::wstring ChooseFolder(HWND owner, const std::wstring& instruction, const std::wstring& start) = 0;
    // The user's default browser; the result is not examined.
    virtual void OpenAddress(const std::wstring& address) = 0;
    // Modal: a batch's details (batch_report_window.h). True when the user asks for the failed
    // files to be uploaded again.
    virtual bool ShowBatchReport(HWND owner, const BatchReportView& report) = 0;
    // Modal: whether to end the program though work would be lost. True for "退出"; Esc and
    // Enter (its default) answer "取消".
    virtual bool AskToExit(HWND owner) = 0;
};

// The real thing: the system's message box, file dialog, folder browser and shell, and the
// program's own batch details window.
class SystemDialogs final : public Dialogs {
public:
    void ShowMessage(HWND owner, const std::wstring& title, const std::wstring& text) override;
    std::vector<std::wstring> ChooseFiles(HWND owner, const std::wstring& title,
                                          const std::wstring& directory) override;
    std::wstring ChooseFolder(HWND owner, const std::wstring& instruction, const std::wstring& start) override;
    void OpenAddress(const std::wstring& address) override;
    bool ShowBatchReport(HWND owner, const BatchReportView& report) override;
    bool AskToExit(HWND owner) override;
};

// The full paths of an open dialog's multiple selection: the folder followed by the names, or
// one full path, each ended by a zero and the whole by a second zero.
std::vector<std::wstring> SplitMultipleSelection(const wchar_t* buffer);

// The open dialog's filters as it takes them: each label and pattern ended by a zero, the whole
// by a second zero.
std::wstring OpenFileFilters();

}  // namespace seo::win32
