// The program's main job in the real window against the stand-in service: the generate button
// and the three batch buttons, and the end of the program while batch workers still wait.
#include <QApplication>
#include <QElapsedTimer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/main_window.h"
#include "app/program_main.h"
#include "app/status_label.h"
#include "app/qt_window_services.h"
#include "window/window_bindings.h"
#include "app_tests.h"
#include "caption_log.h"
#include "paint_counter.h"
#include "encoding/code_page.h"
#include "generation/service_exchange.h"
#include "generation/service_protocol.h"
#include "json/json_document.h"
#include "modal_answer.h"
#include "recording_dialogs.h"
#include "support/service_process.h"
#include "text/text_ops.h"

namespace {

seo::WindowSettings SettingsFor(int port) {
    return {"127.0.0.1:" + std::to_string(port), "forum.test", "1", "2"};
}

// Yields an empty array when the file cannot be opened. A request log that does not exist yet
// therefore counts as zero lines or requests instead of failing.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sends a real mouse click to the named button, so a greyed-out button ignores it, the way it
// would ignore a person's click.
void Click(seo::MainWindow& window, std::string_view name) { QTest::mouseClick(window.Button(name), Qt::LeftButton); }

// A child: fifty files imported, the batch started against a service that never answers, then,
// once the service has logged every upload, the window closed and the program ended the way the
// real one ends, while every worker still waits.
int CloseWhileWorkersWait() {
    // The parent test sets these four variables before it starts this child.
    const int port = std::atoi(std::getenv("SEO_TEST_SERVICE_PORT"));
    const QString in = QString::fromLocal8Bit(std::getenv("SEO_TEST_INPUT"));
    const QString out = QString::fromLocal8Bit(std::getenv("SEO_TEST_OUTPUT"));
    const QString log = QString::fromLocal8Bit(std::getenv("SEO_TEST_REQUEST_LOG"));
    RecordingDialogs::Record record;
    // The import dialog's answer selects every file in the input folder. The folder dialog's
    // answer is the output folder.
    for (const QString& name : QDir(in).entryList(QDir::Files)) record.filesToAnswer.append(in + "/" + name);
    record.folderToAnswer = out;
    // Created with new and never freed here. They stay alive until the process ends through
    // seo::EndProgram.
    auto* window = new seo::MainWindow(SettingsFor(port));
    auto* services = new seo::QtWindowServices(*window, std::make_unique<RecordingDialogs>(record));
    auto* state = new seo::ProcessState;
    seo::BindWindow(*window, *services, *state);
    window->show();
    // Files are imported and the save folder is chosen first, because the batch button without a
    // folder only shows a message.
    Click(*window, control::kImportFilesButton);
    Click(*window, control::kChooseSaveDirButton);
    Click(*window, control::kBatchProcessButton);
    // The hanging service logs one line per request, so fifty lines means every upload has reached
    // it. If that takes longer than 60 s, the child returns 3, and the parent's exit-code check
    // fails.
    const auto uploadsLogged = [&log] { return ReadFile(log).count('\n') == 50; };
    if (!QTest::qWaitFor(uploadsLogged, 60000)) return 3;
    window->close();
    // Flushed so the line reaches the parent before the program ends. The parent compares the
    // output byte for byte.
    std::printf("closed with %lld files imported\n", static_cast<long long>(record.filesToAnswer.size()));
    std::fflush(stdout);
    seo::EndProgram(0);
}

// Registers the routine under the name the parent passes to RunChild.
APP_TEST_CHILD("close-while-workers-wait", CloseWhileWorkersWait)

int RequestsLogged(const QString& log, const char* method) {
    // Counts how often the method text appears in the log. For example, three logged POST requests
    // give 3.
    return static_cast<int>(ReadFile(log).count(QByteArray("{\"method\":\"") + method + "\""));
}

// A child: the program's own start-up and end against the service at SEO_TEST_SERVICE_PORT,
// which never answers. A run of three passes is started; once the service has logged its
// request, the window is closed by Esc or as its close button closes it, and the question that
// asks first is answered "退出". Prints when it did that, on the steady clock, so the parent can
// tell how long the end took, and how often it was asked.
int EndDuringRun(bool escape) {
    const int port = std::atoi(std::getenv("SEO_TEST_SERVICE_PORT"));
    const QString log = QString::fromLocal8Bit(std::getenv("SEO_TEST_REQUEST_LOG"));
    RecordingDialogs::Record record;
    // With this set, the real exit question is shown as a modal, which AnswerNextModal then
    // answers.
    record.realExitQuestion = true;
    // Lives on this function's stack, which stays alive while RunProgramWindow runs the loop
    // below.
    QTimer poll;
    // Runs once the program's own loop has started and its window exists. The window is owned by
    // RunProgramWindow, so it is found among the top-level widgets.
    QTimer::singleShot(0, [&] {
        seo::MainWindow* window = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* main = dynamic_cast<seo::MainWindow*>(widget)) window = main;
        }
        if (window) window->activateWindow();
        // Without an active window, Esc would not reach it, so the child prints a line and ends
        // with 3.
        if (!window || !QTest::qWaitForWindowActive(window)) {
            std::printf("no active window\n");
            seo::EndProgram(3);
        }
        FindControl<QLineEdit>(*window, control::kPassCountBox)->setText(QStringLiteral("3"));
        FindControl<QPlainTextEdit>(*window, control::kSourceBox)->setPlainText(QStringLiteral("我们的文章很重要"));
        Click(*window, control::kGenerateButton);
        // Checks every 20 ms until the service has logged the first POST, then closes exactly
        // once. The window is the connection's context, so the slot is dropped if the window goes
        // away.
        QObject::connect(&poll, &QTimer::timeout, window, [&poll, &log, window, escape] {
            if (RequestsLogged(log, "POST") < 1) return;
            poll.stop();
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            std::printf("request sent\n%lld\n",
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
            std::fflush(stdout);
            auto* source = FindControl<QPlainTextEdit>(*window, control::kSourceBox);
            source->setFocus();
            // Set before the close so the question that the close raises is answered "退出". If no
            // exit button is found, nothing is clicked.
            AnswerNextModal([](QWidget* question) {
                if (auto* exit = question->findChild<QPushButton*>(QStringLiteral("exitButton"))) exit->click();
            });
            if (escape) {
                QTest::keyClick(source, Qt::Key_Escape);
            } else {
                window->close();
            }
        });
        poll.start(20);
    });
    // Returns once the program's loop ends. The printed count shows how often the question was
    // asked.
    const int code = seo::RunProgramWindow(SettingsFor(port), std::make_unique<RecordingDialogs>(record));
    std::printf("asked %d\nwindow closed\n", record.exitQuestions);
    std::fflush(stdout);
    seo::EndProgram(code);
}

// Wrap the two close modes as functions without arguments so each can be registered as its own
// child.
int EndDuringRunByEscape() { return EndDuringRun(true); }
int EndDuringRunByClose() { return EndDuringRun(false); }

APP_TEST_CHILD("end-during-run-escape", EndDuringRunByEscape)
APP_TEST_CHILD("end-during-run-close", EndDuringRunByClose)

}  // namespace

class FlowsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test slot, so each test gets a fresh service process, window,
    // dialog record, services and state. The record is reset before the dialogs are built from it.
    void init() {
        service_ = std::make_unique<seo::service_test::ServiceProcess>();
        QVERIFY2(service_->Port() != 0, "content-service did not start");
        window_ = std::make_unique<seo::MainWindow>(SettingsFor(service_->Port()));
        record_ = {};
        services_ = std::make_unique<seo::QtWindowServices>(*window_, std::make_unique<RecordingDialogs>(record_));
        state_ = std::make_unique<seo::ProcessState>();
        seo::BindWindow(*window_, *services_, *state_);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    // The window is destroyed before the service process it talks to is stopped.
    void cleanup() {
        window_.reset();
        service_.reset();
    }

    void generateRewritesThePastedArticleAndShowsTheReport() {
        FindControl<QPlainTextEdit>(*window_, control::kSourceBox)
            ->setPlainText(QStringLiteral("我们的文章很重要\n第二行内容"));
        auto* passes = FindControl<QLineEdit>(*window_, control::kPassCountBox);
        // Typed key by key after clearing, so the pass count goes through the box as a person
        // would enter it.
        passes->clear();
        QTest::keyClicks(passes, QStringLiteral("2"));
        Click(*window_, control::kGenerateButton);
        // The passes run beside the window; their end reaches it through its own loop.
        auto* status = FindControl<QLabel>(*window_, control::kStatusLabel);
        // Waits while the event loop runs, because the end of the passes only reaches the label
        // through that loop.
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("处理完成，共 2 次"), 60000);

        const QString result = FindControl<QPlainTextEdit>(*window_, control::kResultBox)->toPlainText();
        const QString report = FindControl<QTextEdit>(*window_, control::kReportBox)->toPlainText();
        QVERIFY2(!result.isEmpty(), "no rewritten text");
        QVERIFY(result != QStringLiteral("我们的文章很重要\n第二行内容"));
        // The input had one line break, so the result must have exactly one.
        QCOMPARE(result.count(QLatin1Char('\n')), 1);  // the line break came back as a line break
        QVERIFY2(report.contains(QStringLiteral("原创度")), qPrintable(report));
        window_->grab().save(QStringLiteral("screenshot-after-generation.png"));  // an artifact to look at
    }

    void batchButtonsSaveWhatTheServiceAnsweredForEachFile() {
        QTemporaryDir in, out;
        // The Chinese name exercises the file-name conversion in the upload.
        const QStringList names = {QStringLiteral("一.txt"), QStringLiteral("two.txt"), QStringLiteral("three.txt")};
        for (const QString& name : names) {
            QFile file(in.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Written with CRLF line endings, as UTF-8.
            file.write(QStringLiteral("我们的文章很重要，%1\r\n").arg(name).toUtf8());
            record_.filesToAnswer.append(in.filePath(name));
        }
        record_.folderToAnswer = out.path();
        Click(*window_, control::kImportFilesButton);
        Click(*window_, control::kChooseSaveDirButton);
        Click(*window_, control::kBatchProcessButton);
        auto* status = FindControl<QLabel>(*window_, control::kStatusLabel);
        // Set at the moment of the click, before any worker has answered.
        QCOMPARE(status->text(), QStringLiteral("批量处理中：0/3"));
        // The workers' counts reach the label through the window's own loop.
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("批量处理完成：成功 3，失败 0"), 60000);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), names.size());

        for (const QString& name : names) {
            // The same upload once more, read directly: the service answers the same every time.
            const QByteArray content = ReadFile(in.filePath(name));
            seo::JsonDocument document = seo::JsonDocument::Create();
            // The name is converted from UTF-8 to the ANSI code page before it goes into the
            // upload body.
            const seo::Text cp936Name = seo::Utf8ToAnsi(seo::Utf8View(name.toStdString()));
            const seo::Bytes body = seo::BuildUploadBody(cp936Name, seo::Bytes(content.begin(), content.end()));
            // The same exchange the program makes, sent to the endpoint derived from the window's
            // host. The "str" field of the answer is what the saved file must contain.
            seo::ReadServiceResponse(seo::UploadExchange(Endpoint(), body), document);
            const seo::Text expected = document.GetText("str");
            document.Destroy();
            QVERIFY(!expected.empty());
            // Compared as raw bytes, so the saved file must match the service's text exactly.
            QTRY_COMPARE_WITH_TIMEOUT(ReadFile(out.filePath(name)).toStdString(), expected, 60000);
        }
        // A fully successful batch shows no message.
        QVERIFY(record_.messages.isEmpty());
    }

    void batchWithoutAFolderShowsTheMessage() {
        Click(*window_, control::kBatchProcessButton);
        // The recording dialogs note a message as its title and text joined by "|".
        QCOMPARE(record_.messages, QStringList{QStringLiteral("信息：|保存目录不能为空")});
    }

    void closingWhileWorkersWaitEndsAtOnce() {
        QTemporaryDir in, out, logs;
        const QString log = logs.filePath(QStringLiteral("requests.log"));
        // The hanging service never answers but logs each request, which lets the child tell when
        // all fifty uploads have arrived.
        seo::service_test::ServiceProcess silent({"--fault", "hang", "--request-log", log.toStdString()});
        QVERIFY(silent.Port() != 0);
        for (int i = 0; i < 50; ++i) {
            QFile file(in.filePath(QStringLiteral("f%1.txt").arg(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("text");
        }
        // These hand the child its service port, request log and folders. It reads them back with
        // getenv.
        qputenv("SEO_TEST_SERVICE_PORT", QByteArray::number(silent.Port()));
        qputenv("SEO_TEST_REQUEST_LOG", log.toLocal8Bit());
        qputenv("SEO_TEST_INPUT", in.path().toLocal8Bit());
        qputenv("SEO_TEST_OUTPUT", out.path().toLocal8Bit());
        const ChildResult child = RunChild(QStringLiteral("close-while-workers-wait"));
        QVERIFY(child.finished);
        QCOMPARE(child.exitCode, 0);
        QCOMPARE(child.output, QByteArray("closed with 50 files imported\n"));
        // Every worker was still waiting when the program ended, so no output file exists.
        QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty());  // unfinished workers wrote nothing
    }

    // Three passes against the stand-in answering each after 3 s: the window goes on handling
    // pages and typing, the greyed-out button starts no second run, and the line shows each pass
    // and then the outcome.
    void slowServiceLeavesTheWindowFreeAndRunsOneRunAtATime() {
        QTemporaryDir logs;
        const QString log = logs.filePath(QStringLiteral("requests.log"));
        // Each answer comes 3 s late, so three passes take at least 9 s. That is why the final
        // wait below allows 120 s.
        seo::service_test::ServiceProcess slow({"--delay-ms", "3000", "--request-log", log.toStdString()});
        QVERIFY(slow.Port() != 0);
        RecordingDialogs::Record record;
        seo::MainWindow window(SettingsFor(slow.Port()));
        seo::QtWindowServices real(window, std::make_unique<RecordingDialogs>(record));
        // Sits between the real services and the binding, so every status caption the run sets is
        // recorded, however briefly it is shown.
        CaptionLog services(real);
        seo::ProcessState state;
        seo::BindWindow(window, services, state);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* source = FindControl<QPlainTextEdit>(window, control::kSourceBox);
        source->setPlainText(QStringLiteral("我们的文章很重要"));
        FindControl<QLineEdit>(window, control::kPassCountBox)->setText(QStringLiteral("3"));
        auto* status = FindControl<QLabel>(window, control::kStatusLabel);
        QPushButton* generate = window.Button(control::kGenerateButton);

        Click(window, control::kGenerateButton);
        QCOMPARE(status->text(), QStringLiteral("内容正在处理，请稍后！"));
        QVERIFY(!generate->isEnabled());
        // The button is disabled, so this click must start nothing. The POST count of 3 below
        // confirms that no second run began.
        Click(window, control::kGenerateButton);

        auto* tabs = FindControl<QTabWidget>(window, control::kTabControl);
        QWidget* usage = FindControl<QWidget>(window, control::kUsageBox);
        // Switching to the second tab must repaint the usage box while a pass waits. This shows
        // the window's loop is not blocked.
        PaintCounter usagePaints(usage);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
        QCOMPARE(tabs->currentIndex(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(usagePaints.paints > 0, 60000);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
        source->setFocus();
        source->moveCursor(QTextCursor::End);
        // Typing must also work during the run and must survive its end.
        QTest::keyClicks(source, QStringLiteral(" typed"));
        QCOMPARE(source->toPlainText(), QStringLiteral("我们的文章很重要 typed"));

        QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("处理完成，共 3 次"), 120000);
        QCOMPARE(RequestsLogged(log, "POST"), 3);
        // Pins down the exact order: the start caption, one caption per pass, then the outcome.
        QCOMPARE(services.statusCaptions,
                 (QStringList{QStringLiteral("内容正在处理，请稍后！"), QStringLiteral("第 1/3 次处理中…"),
                              QStringLiteral("第 2/3 次处理中…"), QStringLiteral("第 3/3 次处理中…"),
                              QStringLiteral("处理完成，共 3 次")}));
        QVERIFY(generate->isEnabled());
        const QString result = FindControl<QPlainTextEdit>(window, control::kResultBox)->toPlainText();
        QVERIFY2(!result.isEmpty() && result != QStringLiteral("我们的文章很重要"), qPrintable(result));
        QVERIFY(FindControl<QTextEdit>(window, control::kReportBox)->toPlainText().contains(QStringLiteral("原创度")));
        QCOMPARE(source->toPlainText(), QStringLiteral("我们的文章很重要 typed"));
    }

    // Esc, or closing the window, while a pass waits for a service that never answers: asked
    // first, "退出" ends the program at once, with exit status 0.
    void escapeOrCloseDuringARunEndsTheProgram() {
        // Each mode runs in its own child process, with its own silent service and log.
        for (const char* mode : {"end-during-run-escape", "end-during-run-close"}) {
            const QByteArray where(mode);
            QTemporaryDir logs;
            const QString log = logs.filePath(QStringLiteral("requests.log"));
            seo::service_test::ServiceProcess silent({"--fault", "hang", "--request-log", log.toStdString()});
            QVERIFY(silent.Port() != 0);
            qputenv("SEO_TEST_SERVICE_PORT", QByteArray::number(silent.Port()));
            qputenv("SEO_TEST_REQUEST_LOG", log.toLocal8Bit());
            const ChildResult child = RunChild(QLatin1String(mode));
            // Read as soon as RunChild returns, to compare with the time the child printed.
            const auto ended = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count();
            QVERIFY2(child.finished, where.constData());
            QVERIFY2(child.exitCode == 0, qPrintable(where + " exit " + QByteArray::number(child.exitCode)));
            const QList<QByteArray> lines = child.output.split('\n');
            // Splitting on newlines gives five parts: the four printed lines plus the empty part
            // after the last newline. The second part is the child's millisecond reading.
            QVERIFY2(lines.size() == 5 && lines[0] == "request sent" && lines[2] == "asked 1" &&
                         lines[3] == "window closed",
                     qPrintable(where + ": " + child.output));
            // For the record only: the end is checked by its order, not by the clock.
            qInfo("%s: the process was gone %lld ms after the window was told to close", mode,
                  static_cast<long long>(ended - lines[1].toLongLong()));
            // Only the first pass's request was sent before the program ended.
            QCOMPARE(RequestsLogged(log, "POST"), 1);
        }
    }

private:
    // Derived from the window's own host setting, so the direct upload reaches the same service as
    // the window.
    seo::Text Endpoint() const { return seo::ServiceEndpointFor(window_->Settings().serviceHost); }

    // Replaced in each init. It starts before the window and is stopped after it.
    std::unique_ptr<seo::service_test::ServiceProcess> service_;
    RecordingDialogs::Record record_;
    std::unique_ptr<seo::MainWindow> window_;
    std::unique_ptr<seo::QtWindowServices> services_;
    std::unique_ptr<seo::ProcessState> state_;
};

APP_TEST_SUITE("flows", FlowsTest)

#include "flows_test.moc"
