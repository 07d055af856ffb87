#pragma once
// Answering a modal dialog from inside its own event loop, as a person at the screen would.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs `answer` on the first modal dialog that appears. A dialog the answer left open (a check
// in it failed) is cancelled, so the test goes on to report the failure.
inline void AnswerNextModal(std::function<void(QWidget*)> answer) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            const QPointer<QWidget> shown(modal);
            answer(modal);
            if (auto* dialog = qobject_cast<QDialog*>(shown.data()); dialog && dialog->isVisible()) dialog->reject();
        }
    });
    poll->start(20);
}
