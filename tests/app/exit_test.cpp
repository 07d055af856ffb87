// Ending the program: Esc closes the window and the event loop ends; with an article typed, a
// run or a batch going it asks first, and "取消" (or Esc in the question) leaves everything as it
// was, also a run that ends meanwhile; a close that comes during a pumping wait lets the waiting
// handler finish first; the endless wait never returns.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>

#include "app/main_window.h"
#include "app/qt_window_services.h"
#include "app_tests.h"
#include "generation/batch_progress.h"
#include "modal_answer.h"
#include "scripted_service.h"
#include "status_window.h"
#include "support/flow_test_support.h"

namespace {

seo::WindowSettings UnreachableService() { return {"127.0.0.1:9", "forum.test", "1", "2"}; }

// Runs the application's loop with a loose watchdog; 3 means the watchdog ended it.
int RunLoop() {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(3); });
    watchdog.start(60'000);
    return QCoreApplication::exec();
}

// Closing the window without an event loop to end: it only hides.
class NoQuitOnClose {
public:
    NoQuitOnClose() { QApplication::setQuitOnLastWindowClosed(false); }
    ~NoQuitOnClose() { QApplication::setQuitOnLastWindowClosed(true); }
    NoQuitOnClose(const NoQuitOnClose&) = delete;
    NoQuitOnClose& operator=(const NoQuitOnClose&) = delete;
};

// Esc is the window's shortcut: like a person's key, it reaches the window only once the window
// is active again (after a question closed, that takes the window system a moment).
void PressEscapeIn(QWidget* target) {
    QWidget* window = target->window();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) qWarning("the window did not become active for Esc");
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Escape);
}

void PressEscapeInTheSourceBox(BoundWindow& bound) {
    PressEscapeIn(FindControl<QPlainTextEdit>(*bound.window, control::kSourceBox));
}

// `prepare` gives what must stay alive while the window is closed (a batch), or nothing.
struct StakeCase {
    const char* name;
    std::function<std::shared_ptr<void>(BoundWindow&)> prepare;
    bool asks;
};

const StakeCase kStakeTable[] = {
    {"nothing typed", [](BoundWindow&) { return std::shared_ptr<void>(); }, false},
    {"only blanks and line breaks",
     [](BoundWindow& bound) {
         FindControl<QPlainTextEdit>(*bound.window, control::kSourceBox)->setPlainText(QStringLiteral("  \n\t\n　"));
         return std::shared_ptr<void>();
     },
     false},
    {"the other boxes filled",
     [](BoundWindow& bound) {
         FindControl<QPlainTextEdit>(*bound.window, control::kResultBox)->setPlainText(QStringLiteral("结果"));
         FindControl<QLineEdit>(*bound.window, control::kPassCountBox)->setText(QStringLiteral("7"));
         return std::shared_ptr<void>();
     },
     false},
    {"an article typed",
     [](BoundWindow& bound) {
         auto* source = FindControl<QPlainTextEdit>(*bound.window, control::kSourceBox);
         source->setFocus();
         QTest::keyClicks(source, QStringLiteral("article"));
         return std::shared_ptr<void>();
     },
     true},
    {"a run going",
     [](BoundWindow& bound) {
         bound.state.Status().RunStarted();
         return std::shared_ptr<void>();
     },
     true},
    {"a batch going",
     [](BoundWindow& bound) {
         return std::shared_ptr<void>(
             seo::BatchProgress::Start(*bound.services, bound.state.Status(), 2, seo::NativePath()));
     },
     true},
};

struct CloseWay {
    const char* name;
    void (*close)(BoundWindow&);
};

const CloseWay kCloseWays[] = {
    {"Esc", &PressEscapeInTheSourceBox},
    {"the close button", [](BoundWindow& bound) { bound.window->close(); }},
};

}  // namespace

class ExitTest : public QObject {
    Q_OBJECT

private slots:
    // The real question: Esc in it answers "取消" and the window stays as it was; a second Esc
    // in the window asks again, and "退出" ends the program.
    void escapeWithAnArticleAsksThenExitEndsTheProgram() {
        BoundWindow bound(UnreachableService().serviceHost);
        bound.record.realExitQuestion = true;
        bound.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(bound.window.get()));
        auto* source = FindControl<QPlainTextEdit>(*bound.window, control::kSourceBox);
        source->setFocus();
        bool cancelled = false;
        QString afterCancel;
        QString question, title, exitText, stayText, defaultText;
        QTimer::singleShot(0, [&] {
            QTest::keyClicks(source, QStringLiteral("unsaved"));
            AnswerNextModal([&](QWidget* shown) {
                auto* box = qobject_cast<QMessageBox*>(shown);
                QVERIFY(box);
                title = box->windowTitle();
                question = box->text();
                exitText = box->findChild<QPushButton*>(QStringLiteral("exitButton"))->text();
                stayText = box->findChild<QPushButton*>(QStringLiteral("stayButton"))->text();
                defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
                box->grab().save(ScreenshotFile(QStringLiteral("exit-question")));
                QTest::keyClick(box, Qt::Key_Escape);
            });
            PressEscapeIn(source);
            // The window stays with its article; the keyboard comes back to the box once the
            // window system has made the window active again.
            cancelled = QTest::qWaitFor(
                [&] {
                    return bound.window->isVisible() && source->toPlainText() == QStringLiteral("unsaved") &&
                           source->hasFocus();
                },
                20000);
            afterCancel = QStringLiteral("visible %1, article \"%2\", box has the keyboard %3")
                              .arg(bound.window->isVisible())
                              .arg(source->toPlainText())
                              .arg(source->hasFocus());
            AnswerNextModal([](QWidget* shown) {
                shown->findChild<QPushButton*>(QStringLiteral("exitButton"))->click();
            });
            PressEscapeIn(source);
        });
        QCOMPARE(RunLoop(), 0);
        QCOMPARE(title, QStringLiteral("信息："));
        QCOMPARE(question, QStringLiteral("确定要退出吗？"));
        QCOMPARE(exitText, QStringLiteral("退出"));
        QCOMPARE(stayText, QStringLiteral("取消"));
        QCOMPARE(defaultText, QStringLiteral("取消"));
        QVERIFY2(cancelled, qPrintable(QStringLiteral("Esc in the question did not leave the window as it was: ") +
                                       afterCancel));
        QCOMPARE(bound.record.exitQuestions, 2);
        QVERIFY(!bound.window->isVisible());
    }

    // Each way of closing, with and without work at stake: it asks exactly when something would
    // be lost; "取消" keeps the window, "退出" closes it.
    void closingAsksOnlyWithWorkAtStake() {
        const NoQuitOnClose noQuit;
        for (const CloseWay& way : kCloseWays) {
            for (const StakeCase& c : kStakeTable) {
                const QByteArray where = QByteArray(way.name) + ", " + c.name;
                BoundWindow bound(UnreachableService().serviceHost);
                bound.window->activateWindow();
                QVERIFY2(QTest::qWaitForWindowActive(bound.window.get()), where.constData());
                const std::shared_ptr<void> keep = c.prepare(bound);
                const QString article = FindControl<QPlainTextEdit>(*bound.window, control::kSourceBox)->toPlainText();
                bound.record.exitAnswers = {false, true};
                way.close(bound);
                QVERIFY2(bound.record.exitQuestions == (c.asks ? 1 : 0), where.constData());
                QVERIFY2(bound.window->isVisible() == c.asks, where.constData());
                if (!c.asks) continue;
                QVERIFY2(FindControl<QPlainTextEdit>(*bound.window, control::kSourceBox)->toPlainText() == article,
                         where.constData());
                way.close(bound);
                QVERIFY2(bound.record.exitQuestions == 2, where.constData());
                QVERIFY2(!bound.window->isVisible(), where.constData());
                bound.state.Status().RunEnded("");
            }
        }
    }

    // A run whose answer comes while the question is open: its text, report and end are shown
    // in the window behind the question, and "取消" leaves them there.
    void aRunThatEndsWhileTheQuestionIsOpenKeepsItsResult() {
        const NoQuitOnClose noQuit;
        ScriptedService service([](const std::string&, int) {
            return seo::testing::JsonAnswer("\xE6\x94\xB9\xE5\x86\x99", "\xE6\x8A\xA5\xE5\x91\x8A");  // 改写, 报告
        });
        service.HoldAnswers();
        BoundWindow bound(service.Address());
        bound.record.realExitQuestion = true;
        bound.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(bound.window.get()));
        auto* source = FindControl<QPlainTextEdit>(*bound.window, control::kSourceBox);
        source->setPlainText(QStringLiteral("我们的文章"));
        bound.Click(control::kGenerateButton);
        QTRY_COMPARE_WITH_TIMEOUT(service.Posts().size(), std::size_t(1), 60000);

        bool endShownBehindTheQuestion = false;
        AnswerNextModal([&](QWidget* shown) {
            service.Release();
            endShownBehindTheQuestion = QTest::qWaitFor(
                [&] { return !bound.state.Status().RunGoing() && bound.Status()->text() == QStringLiteral("处理完成"); },
                60000);
            shown->findChild<QPushButton*>(QStringLiteral("stayButton"))->click();
        });
        PressEscapeInTheSourceBox(bound);
        QVERIFY(endShownBehindTheQuestion);
        QVERIFY(bound.window->isVisible());
        QCOMPARE(bound.record.exitQuestions, 1);
        QCOMPARE(source->toPlainText(), QStringLiteral("我们的文章"));
        QCOMPARE(FindControl<QPlainTextEdit>(*bound.window, control::kResultBox)->toPlainText(), QStringLiteral("改写"));
        QCOMPARE(FindControl<QTextEdit>(*bound.window, control::kReportBox)->toPlainText(), QStringLiteral("报告"));
        QVERIFY(bound.Button(control::kGenerateButton)->isEnabled());
        QVERIFY(!bound.state.Status().RunGoing());
    }

    void closingDuringAWaitLetsTheHandlerFinishThenEnds() {
        seo::MainWindow window(UnreachableService());
        seo::QtWindowServices services(window, std::make_unique<seo::QtDialogs>());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        qint64 waited = -1;
        bool handlerFinished = false;
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(50, &window, &QWidget::close);
            QElapsedTimer clock;
            clock.start();
            services.PumpingWait(400);
            waited = clock.elapsed();
            // The window and its boxes are still there to write to.
            services.SetEditText(control::kResultBox, "done");
            services.SetLabelCaption(control::kStatusLabel, "done");
            handlerFinished = true;
        });
        QCOMPARE(RunLoop(), 0);
        QVERIFY(handlerFinished);
        QVERIFY2(waited >= 400, qPrintable(QString::number(waited)));
        QVERIFY(!window.isVisible());
        QCOMPARE(FindControl<QPlainTextEdit>(window, control::kResultBox)->toPlainText(), QStringLiteral("done"));
    }

    void endlessWaitKeepsHandlingEventsAndNeverReturns() {
        const ChildResult child = RunChild(QStringLiteral("endless-wait"));
        QVERIFY(child.finished);
        QCOMPARE(child.exitCode, 0);
        QCOMPARE(child.output, QByteArray("waiting\nclicked\nstill waiting\n"));
    }
};

APP_TEST_SUITE("exit", ExitTest)

#include "exit_test.moc"
