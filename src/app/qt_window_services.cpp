/*
 * Implements the window services on a Qt widget. Each control call looks its control up by object
 * name under the window and converts texts with the qt_text helpers. Dialogs go to the injected
 * Dialogs with the window as parent, and folders_ records the folder last chosen for files or
 * output so the next dialog starts there. Posts from worker threads go through a shared PostTarget
 * whose window pointer is cleared while the widget is destroyed, so a post after that does
 * nothing.
 */
#include "app/qt_window_services.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include "app/control_name.h"
#include "app/pumping_wait.h"
#include "app/qt_text.h"
#include "app/status_label.h"
#include "window/window_description.h"

namespace seo {
namespace {

template <typename Control>
Control* FindControl(QWidget& window, std::string_view name) {
    // findChild searches all descendants by default; a null result, when no child of that type has
    // the name, makes every caller here do nothing.
    return window.findChild<Control*>(ControlName(name));
}

NativePath ToNativePath(const QString& path) {
    // encodeName gives the bytes the local file system uses for the path; FromNativePath reverses
    // it with decodeName.
    const QByteArray bytes = QFile::encodeName(path);
    return NativePath(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QString FromNativePath(const NativePath& path) {
    return QFile::decodeName(QByteArray(path.Raw().data(), static_cast<qsizetype>(path.Raw().size())));
}

}  // namespace

QtWindowServices::QtWindowServices(QWidget& window, std::unique_ptr<Dialogs> dialogs)
    : window_(window),
      dialogs_(std::move(dialogs)),
      postTarget_(std::make_shared<PostTarget>()),
      folders_(ToNativePath(QCoreApplication::applicationDirPath())) {
    postTarget_->window = &window;
    // The lambda keeps its own shared_ptr to the target, so the target stays alive for it. It
    // clears the pointer under the same mutex PostToWindow holds, so a post sees either the live
    // window or null.
    QObject::connect(&window, &QObject::destroyed, [target = postTarget_] {
        std::lock_guard lock(target->mutex);
        target->window = nullptr;
    });
}

void QtWindowServices::SetLabelCaption(std::string_view control, const Text& caption) {
    auto* label = FindControl<QLabel>(window_, control);
    if (!label) return;
    // The status line has no meta-object of its own to be found by.
    if (auto* status = dynamic_cast<StatusLabel*>(label)) {
        status->ShowCaption(TextToQString(caption));
    } else {
        label->setText(TextToQString(caption));
    }
}

void QtWindowServices::SetLabelPathHint(std::string_view control, const NativePath& path) {
    // For a label that is not the status line, or a missing control, the cast gives null and
    // nothing happens.
    if (auto* status = dynamic_cast<StatusLabel*>(FindControl<QLabel>(window_, control))) {
        status->ShowPathHint(FromNativePath(path));
    }
}

Text QtWindowServices::GetEditText(std::string_view control) {
    // Kinds are tried in this order: plain text edit, rich text edit, single-line edit. Only the
    // multi-line kinds turn LF back into CR LF. A name matching none of them gives an empty Text.
    if (auto* box = FindControl<QPlainTextEdit>(window_, control)) return MultiLineToText(box->toPlainText());
    if (auto* box = FindControl<QTextEdit>(window_, control)) return MultiLineToText(box->toPlainText());
    if (auto* box = FindControl<QLineEdit>(window_, control)) return QStringToText(box->text());
    return {};
}

void QtWindowServices::SetEditText(std::string_view control, const Text& text) {
    if (auto* box = FindControl<QPlainTextEdit>(window_, control)) {
        box->setPlainText(TextToMultiLine(text));
    } else if (auto* box = FindControl<QTextEdit>(window_, control)) {
        box->setPlainText(TextToMultiLine(text));
    } else if (auto* box = FindControl<QLineEdit>(window_, control)) {
        box->setText(TextToQString(text));
    }
}

void QtWindowServices::SetButtonEnabled(std::string_view control, bool enabled) {
    if (auto* button = FindControl<QPushButton>(window_, control)) button->setEnabled(enabled);
}

bool QtWindowServices::ShowBatchReport(const BatchReport& report) { return dialogs_->ShowBatchReport(&window_, report); }

bool QtWindowServices::AskToExit() { return dialogs_->AskToExit(&window_); }

void QtWindowServices::ShowMessage(const Text& text) {
    dialogs_->ShowMessage(&window_, Utf8ToQString(window::kMessageTitle), TextToMultiLine(text));
}

std::vector<NativePath> QtWindowServices::ChooseFilesToOpen(const Text& title) {
    // The dialog opens in the remembered files folder, and the chosen paths are handed back to
    // folders_ so the next dialog starts from them.
    const QStringList chosen = dialogs_->ChooseFiles(&window_, TextToQString(title), FromNativePath(folders_.FilesFolder()));
    std::vector<NativePath> paths;
    paths.reserve(static_cast<std::size_t>(chosen.size()));
    for (const QString& path : chosen) paths.push_back(ToNativePath(path));
    folders_.FilesChosen(paths);
    return paths;
}

NativePath QtWindowServices::ChooseFolder(const Text& instruction) {
    NativePath chosen =
        ToNativePath(dialogs_->ChooseFolder(&window_, TextToQString(instruction), FromNativePath(folders_.OutputFolder())));
    // Whatever the dialog returned is handed to folders_ as the new output folder.
    folders_.OutputChosen(chosen);
    return chosen;
}

bool QtWindowServices::PumpingWait(std::optional<std::int32_t> amount, std::int32_t unit) {
    return seo::PumpingWait(amount, unit);
}

void QtWindowServices::OpenAddress(const Text& url) { dialogs_->OpenAddress(QUrl(TextToQString(url))); }

void QtWindowServices::PostToWindow(int delayMilliseconds, std::function<void()> routine) {
    // A timer can only be started on its own thread: the posted event starts it on the window's.
    // Both are tied to the window, so nothing runs once it is gone.
    std::lock_guard lock(postTarget_->mutex);
    QWidget* const window = postTarget_->window;
    if (!window) return;
    const auto startTimer = [window, delayMilliseconds, routine = std::move(routine)] {
        // The delay is counted from when the queued call runs on the window's thread, not from the
        // post.
        QTimer::singleShot(delayMilliseconds, window, routine);
    };
    // The lock is still held here, so the window cannot be cleared between the null check and
    // queuing the call.
    QMetaObject::invokeMethod(window, startTimer, Qt::QueuedConnection);
}

}  // namespace seo
