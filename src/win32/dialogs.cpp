/*
 * Backs the dialog interface with the system's boxes: the multi-select open dialog's
 * zero-separated result is split into full paths, the folder browser is primed through its
 * callback, and the shell opens addresses. The exit question sets a thread-local CBT hook just
 * before its message box; the hook renames both buttons when the box activates and unhooks itself,
 * and AskToExit removes it afterwards only if it never fired.
 */
#include "win32/dialogs.h"

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include "win32/wide_text.h"
#include "window/dialog_folders.h"
#include "window/exit_guard.h"
#include "window/window_description.h"

namespace seo::win32 {
namespace {

// The system's box has OK and Cancel; the hook names them as the question answers, once the
// box exists and before it is shown.
thread_local HHOOK answerNamingHook = nullptr;

LRESULT CALLBACK NameTheAnswers(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        ::SetDlgItemTextW(box, IDOK, Utf8ToWide(window::kExitAnswer).c_str());
        ::SetDlgItemTextW(box, IDCANCEL, Utf8ToWide(window::kStayAnswer).c_str());
        // Cleared before unhooking so that AskToExit, once the box returns, does not unhook it
        // again.
        HHOOK hook = answerNamingHook;
        answerNamingHook = nullptr;
        ::UnhookWindowsHookEx(hook);
        return 0;
    }
    return ::CallNextHookEx(answerNamingHook, code, wParam, lParam);
}

}  // namespace

void SystemDialogs::ShowMessage(HWND owner, const std::wstring& title, const std::wstring& text) {
    ::MessageBoxW(owner, text.c_str(), title.c_str(), MB_OK);
}

std::vector<std::wstring> SplitMultipleSelection(const wchar_t* buffer) {
    std::vector<std::wstring> parts;
    // Each piece ends in a zero; stepping past it moves by its length plus one, and the empty
    // piece at the second zero ends the loop.
    for (const wchar_t* part = buffer; *part; part += parts.back().size() + 1) parts.emplace_back(part);
    // One piece is already a full path, as for a single chosen file; an empty buffer gives no
    // paths.
    if (parts.size() <= 1) return parts;
    std::wstring folder = parts.front();
    // E.g. C:\docs with a.txt gives C:\docs\a.txt; a folder that already ends in a separator, like
    // a drive root, gets none added.
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    std::vector<std::wstring> paths;
    paths.reserve(parts.size() - 1);
    for (std::size_t i = 1; i < parts.size(); ++i) paths.push_back(folder + parts[i]);
    return paths;
}

std::wstring OpenFileFilters() {
    std::wstring filters;
    for (const window::FileFilter& filter : window::kOpenFileFilters) {
        filters += Utf8ToWide(filter.label);
        filters += L'\0';
        filters += Utf8ToWide(filter.pattern);
        filters += L'\0';
    }
    // This zero, after the last pattern's own, ends the list.
    filters += L'\0';
    return filters;
}

std::vector<std::wstring> SystemDialogs::ChooseFiles(HWND owner, const std::wstring& title,
                                                     const std::wstring& directory) {
    // Room for a great many names: a selection that does not fit fails the dialog.
    std::vector<wchar_t> buffer(1 << 20, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrInitialDir = directory.c_str();
    const std::wstring filters = OpenFileFilters();
    dialog.lpstrFilter = filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    // Cancel, or a selection too big for the buffer, gives an empty list.
    if (!::GetOpenFileNameW(&dialog)) return {};
    return SplitMultipleSelection(buffer.data());
}

namespace {

// The browser opens with the start folder selected, where there is one.
int CALLBACK SelectStartFolder(HWND browser, UINT message, LPARAM, LPARAM start) {
    // start is the pointer to ChooseFolder's string, which lives for the whole modal browse.
    if (message == BFFM_INITIALIZED && start) ::SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, start);
    return 0;
}

}  // namespace

std::wstring SystemDialogs::ChooseFolder(HWND owner, const std::wstring& instruction, const std::wstring& start) {
    BROWSEINFOW browse{};
    browse.hwndOwner = owner;
    browse.lpszTitle = instruction.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
    if (!start.empty()) {
        browse.lpfn = &SelectStartFolder;
        browse.lParam = reinterpret_cast<LPARAM>(start.c_str());
    }
    // The returned item list is the caller's to free, which is done once the path has been read.
    PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&browse);
    if (!chosen) return {};
    wchar_t path[MAX_PATH] = {};
    // A chosen item with no file-system path gives an empty result.
    const bool found = ::SHGetPathFromIDListW(chosen, path) != FALSE;
    ::CoTaskMemFree(chosen);
    return found ? std::wstring(path) : std::wstring();
}

void SystemDialogs::OpenAddress(const std::wstring& address) {
    ::ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

bool SystemDialogs::ShowBatchReport(HWND owner, const BatchReportView& report) {
    return ShowBatchReportWindow(owner, report);
}

bool SystemDialogs::AskToExit(HWND owner) {
    // Set on this thread only, right before the box, so the first activation it sees is the box's.
    answerNamingHook = ::SetWindowsHookExW(WH_CBT, &NameTheAnswers, nullptr, ::GetCurrentThreadId());
    // A second stray key must not end it either: Enter answers "取消" too.
    const int answer = ::MessageBoxW(owner, Utf8ToWide(window::kExitQuestion).c_str(),
                                     Utf8ToWide(window::kMessageTitle).c_str(),
                                     MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answerNamingHook) {
        ::UnhookWindowsHookEx(answerNamingHook);
        answerNamingHook = nullptr;
    }
    return answer == IDOK;
}

}  // namespace seo::win32
