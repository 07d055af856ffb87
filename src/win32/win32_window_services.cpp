/*
 * Carries out the window services on the Win32 main window. Captions, edit texts and button states
 * go to the controls found by their description names. Dialogs, the batch report, messages and
 * file and folder choices go through the Dialogs object. Each text is converted between Text or
 * NativePath and UTF-16 on the way. Folder choices start from the folders object, made from the
 * program's directory, and posts go to the window's shared posted-routine queue.
 */
#include "win32/win32_window_services.h"

#include "win32/message_loop.h"
#include "win32/wide_text.h"
#include "window/window_description.h"

namespace seo::win32 {
namespace {

std::wstring WindowText(HWND control) {
    const int length = ::GetWindowTextLengthW(control);
    if (length <= 0) return {};
    // One more unit holds the terminating null that GetWindowTextW writes. The count actually
    // copied, which can be smaller if the text changed in between, sets the final length.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

bool IsMultiLine(HWND control) { return (::GetWindowLongPtrW(control, GWL_STYLE) & ES_MULTILINE) != 0; }

}  // namespace

BatchReportView BatchReportRows(const BatchReport& report) {
    // Each problem becomes a row of its path and its reason, both in UTF-16; failed and replaced
    // files stay in separate lists.
    const auto rows = [](const std::vector<FileProblem>& problems) {
        std::vector<ReportRow> converted;
        converted.reserve(problems.size());
        for (const FileProblem& problem : problems) {
            converted.push_back({NativePathToWide(problem.path), TextToWide(problem.reason)});
        }
        return converted;
    };
    return {TextToWide(report.summary), rows(report.failed), rows(report.replaced)};
}

std::wstring ProgramDirectory() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A full buffer means the path may be cut off, since the call then returns the buffer's
        // size. The buffer doubles and the call is repeated: 260, 520, 1040 and so on.
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    // A path with no separator gives an empty directory.
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

Win32WindowServices::Win32WindowServices(MainWindow& window, std::unique_ptr<Dialogs> dialogs)
    : window_(window),
      dialogs_(std::move(dialogs)),
      posts_(window.PostTarget()),
      folders_(WideToNativePath(ProgramDirectory())) {}

void Win32WindowServices::SetLabelCaption(std::string_view control, const Text& caption) {
    // An unknown name, or a window already gone, leaves nothing to set.
    if (HWND label = window_.Control(control)) ::SetWindowTextW(label, TextToWide(caption).c_str());
}

void Win32WindowServices::SetLabelPathHint(std::string_view control, const NativePath& path) {
    window_.ShowHint(control, NativePathToWide(path));
}

Text Win32WindowServices::GetEditText(std::string_view control) {
    HWND box = window_.Control(control);
    return box ? WideToText(WindowText(box)) : Text();
}

void Win32WindowServices::SetEditText(std::string_view control, const Text& text) {
    HWND box = window_.Control(control);
    if (!box) return;
    // Only a multi-line box gets its line breaks as CR LF; a one-line box takes the text as it is.
    const std::wstring wide = IsMultiLine(box) ? TextToMultiLine(text) : TextToWide(text);
    ::SetWindowTextW(box, wide.c_str());
}

void Win32WindowServices::SetButtonEnabled(std::string_view control, bool enabled) {
    if (HWND button = window_.Control(control)) ::EnableWindow(button, enabled ? TRUE : FALSE);
}

bool Win32WindowServices::ShowBatchReport(const BatchReport& report) {
    return dialogs_->ShowBatchReport(window_.Handle(), BatchReportRows(report));
}

bool Win32WindowServices::AskToExit() { return dialogs_->AskToExit(window_.Handle()); }

void Win32WindowServices::ShowMessage(const Text& text) {
    dialogs_->ShowMessage(window_.Handle(), Utf8ToWide(window::kMessageTitle), TextToMultiLine(text));
}

std::vector<NativePath> Win32WindowServices::ChooseFilesToOpen(const Text& title) {
    const std::vector<std::wstring> chosen =
        dialogs_->ChooseFiles(window_.Handle(), TextToWide(title), NativePathToWide(folders_.FilesFolder()));
    std::vector<NativePath> paths;
    paths.reserve(chosen.size());
    for (const std::wstring& path : chosen) paths.push_back(WideToNativePath(path));
    // The choice is passed on even when the dialog returned no files.
    folders_.FilesChosen(paths);
    return paths;
}

NativePath Win32WindowServices::ChooseFolder(const Text& instruction) {
    NativePath chosen = WideToNativePath(
        dialogs_->ChooseFolder(window_.Handle(), TextToWide(instruction), NativePathToWide(folders_.OutputFolder())));
    // Passed on even when the dialog returned an empty path.
    folders_.OutputChosen(chosen);
    return chosen;
}

bool Win32WindowServices::PumpingWait(std::optional<std::int32_t> amount, std::int32_t unit) {
    return win32::PumpingWait(amount, unit);
}

void Win32WindowServices::OpenAddress(const Text& url) { dialogs_->OpenAddress(TextToWide(url)); }

void Win32WindowServices::PostToWindow(int delayMilliseconds, std::function<void()> routine) {
    posts_->Post(delayMilliseconds, std::move(routine));
}

}  // namespace seo::win32
