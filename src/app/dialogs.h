#pragma once
// The modal dialogs and the shell behind the window services, kept apart so that tests can
// answer them without a person at the screen.
#include <QString>
#include <QStringList>
#include <QUrl>

#include "generation/batch_report.h"

class QWidget;

namespace seo {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Modal, OK only, no icon.
    virtual void ShowMessage(QWidget* parent, const QString& title, const QString& text) = 0;
    // Existing files only, several at once, text files offered first (window/dialog_folders.h),
    // opening in `directory`; empty on Cancel.
    virtual QStringList ChooseFiles(QWidget* parent, const QString& title, const QString& directory) = 0;
    // A folder, starting at `start` (the user's home when empty); a path may be typed. Empty on
    // Cancel.
    virtual QString ChooseFolder(QWidget* parent, const QString& instruction, const QString& start) = 0;
    // The user's default browser; the result is not examined.
    virtual void OpenAddress(const QUrl& address) = 0;
    // Modal: a batch's details. True when the user asks to upload the failed files again.
    virtual bool ShowBatchReport(QWidget* parent, const BatchReport& report) = 0;
    // Modal: whether to end the program though work would be lost. True for "退出"; Esc and
    // Enter (its default) answer "取消".
    virtual bool AskToExit(QWidget* parent) = 0;
};

// The real thing: Qt's message box and file dialogs, the batch details window, and the
// desktop's URL handler.
class QtDialogs final : public Dialogs {
public:
    void ShowMessage(QWidget* parent, const QString& title, const QString& text) override;
    QStringList ChooseFiles(QWidget* parent, const QString& title, const QString& directory) override;
    QString ChooseFolder(QWidget* parent, const QString& instruction, const QString& start) override;
    void OpenAddress(const QUrl& address) override;
    bool ShowBatchReport(QWidget* parent, const BatchReport& report) override;
    bool AskToExit(QWidget* parent) override;
};

}  // namespace seo
