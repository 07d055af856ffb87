#pragma once
// Dialogs that answer from a script and remember what they were asked. Messages and batch
// details can be shown in the real dialogs instead, for tests that read and press them.
#include <QList>
#include <QStringList>
#include <QUrl>

#include "app/dialogs.h"

class RecordingDialogs final : public seo::Dialogs {
public:
    struct Record {
        QStringList messages;
        QStringList fileTitles;
        QStringList fileDirectories;
        QStringList folderInstructions;
        QStringList folderStarts;
        QList<QUrl> addresses;
        QList<seo::BatchReport> batchReports;
        QStringList filesToAnswer;
        QString folderToAnswer;
        QList<bool> retryAnswers;  // what the batch details answer, in turn; false when none is left
        int exitQuestions = 0;     // how often ending the program was asked about
        QList<bool> exitAnswers;   // "退出" (true) or "取消", in turn; "取消" when none is left
        bool realMessages = false;
        bool realBatchReports = false;
        bool realExitQuestion = false;
    };

    explicit RecordingDialogs(Record& record) : record_(record) {}

    void ShowMessage(QWidget* parent, const QString& title, const QString& text) override {
        record_.messages.append(title + QLatin1Char('|') + text);
        if (record_.realMessages) real_.ShowMessage(parent, title, text);
    }
    QStringList ChooseFiles(QWidget*, const QString& title, const QString& directory) override {
        record_.fileTitles.append(title);
        record_.fileDirectories.append(directory);
        return record_.filesToAnswer;
    }
    QString ChooseFolder(QWidget*, const QString& instruction, const QString& start) override {
        record_.folderInstructions.append(instruction);
        record_.folderStarts.append(start);
        return record_.folderToAnswer;
    }
    void OpenAddress(const QUrl& address) override { record_.addresses.append(address); }
    bool ShowBatchReport(QWidget* parent, const seo::BatchReport& report) override {
        record_.batchReports.append(report);
        if (record_.realBatchReports) return real_.ShowBatchReport(parent, report);
        return !record_.retryAnswers.isEmpty() && record_.retryAnswers.takeFirst();
    }
    bool AskToExit(QWidget* parent) override {
        ++record_.exitQuestions;
        if (record_.realExitQuestion) return real_.AskToExit(parent);
        return !record_.exitAnswers.isEmpty() && record_.exitAnswers.takeFirst();
    }

private:
    Record& record_;
    seo::QtDialogs real_;
};
