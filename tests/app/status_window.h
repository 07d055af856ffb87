#pragma once
// The main window bound to its work as the program binds it (its end asks first too), against a service of the test's
// choosing, with dialogs that record what they are asked and may show the real thing.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>

#include "app/exit_question.h"
#include "app/main_window.h"
#include "generation/batch_progress.h"
#include "app/qt_window_services.h"
#include "app/status_label.h"
#include "window/window_bindings.h"
#include "app_tests.h"
#include "generation/process_state.h"
#include "recording_dialogs.h"

// How a file of a batch ended, as its worker reports it.
inline seo::FileOutcome SavedFile() {
    seo::FileOutcome outcome;
    outcome.saved = true;
    return outcome;
}
inline seo::FileOutcome FailedFile(seo::FailureCause cause, seo::Text reason) {
    seo::FileOutcome outcome;
    outcome.cause = cause;
    outcome.reason = std::move(reason);
    return outcome;
}

struct BoundWindow {
    explicit BoundWindow(const std::string& serviceHost) {
        window = std::make_unique<seo::MainWindow>(seo::WindowSettings{serviceHost, "forum.test", "1", "2"});
        services = std::make_unique<seo::QtWindowServices>(*window, std::make_unique<RecordingDialogs>(record));
        seo::BindWindow(*window, *services, state);
        seo::AskBeforeExit(*window, *services, state);
        window->show();
    }
    // A run still going when a test gives up is stopped and seen to its end first: its worker
    // posts to the window.
    ~BoundWindow() {
        state.CancelWork();
        if (!QTest::qWaitFor([this] { return !state.Status().RunGoing(); }, 60000)) qWarning("a run did not end");
    }

    QLabel* Status() const { return FindControl<QLabel>(*window, control::kStatusLabel); }
    QPushButton* Button(std::string_view name) const { return window->Button(name); }
    void Click(std::string_view name) const { QTest::mouseClick(window->Button(name), Qt::LeftButton); }
    void ClickStatus() const { QTest::mouseClick(Status(), Qt::LeftButton); }
    // The pointer over the status line, and its tooltip, say that a click shows something.
    bool StatusInvitesAClick() const {
        return Status()->testAttribute(Qt::WA_SetCursor) && Status()->cursor().shape() == Qt::PointingHandCursor &&
               Status()->toolTip() == seo::StatusLabel::ClickHintText();
    }
    bool StatusIsPlain() const { return !Status()->testAttribute(Qt::WA_SetCursor) && Status()->toolTip().isEmpty(); }
    QImage Shot() const { return window->grab().toImage(); }

    RecordingDialogs::Record record;
    seo::ProcessState state;
    std::unique_ptr<seo::MainWindow> window;
    std::unique_ptr<seo::QtWindowServices> services;
};
