// The status line of the real window: every caption the flows can give it fits its box; a run
// shows its passes while the window stays free and then its end; each failure says why on the
// line, and in full in the message a click on the line opens. Screenshots of each state.
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include <vector>

#include "app/qt_text.h"
#include "app_tests.h"
#include "encoding/code_page.h"
#include "generation/batch_progress.h"
#include "generation/failure_cause.h"
#include "generation/run_outcome.h"
#include "generation/system_texts.h"
#include "label_ink.h"
#include "modal_answer.h"
#include "paint_counter.h"
#include "scripted_service.h"
#include "status_window.h"
#include "support/flow_test_support.h"

namespace {

// The caption as the label shows it, for comparisons with the label's text.
QString Shown(const seo::Text& text) { return seo::TextToQString(text); }

// An answer with a text and a report, as the service writes them (UTF-8 JSON).
std::string Rewritten(int pass) {
    // A service answer whose text and report both carry the pass number, so a test can tell which
    // pass reached the boxes; both strings are UTF-8.
    return seo::testing::JsonAnswer("\xE7\xAC\xAC" + std::to_string(pass) + "\xE6\xAC\xA1\xE6\x94\xB9\xE5\x86\x99",
                                    "\xE5\x8E\x9F\xE5\x88\x9B\xE5\xBA\xA6 9" + std::to_string(pass) + "%");
}

std::string ErrorAnswer(const std::string& status, const std::string& body) {
    // A JSON body under any HTTP status, for the failure cases.
    return seo::test::HttpAnswer(status, {"Content-Type: application/json"}, body);
}

// What the message box opened by a click on the status line says; it is then closed with OK.
struct OpenedMessage {
    QString title;
    QString text;
    QImage shot;
};

// Callers set record.realMessages first; otherwise the recording dialogs only log the message and
// no modal box appears to read.
OpenedMessage ClickStatusAndReadMessage(BoundWindow& bound) {
    OpenedMessage opened;
    // Set up before the click, because the click opens a modal that blocks until this answer
    // presses OK.
    AnswerNextModal([&opened](QWidget* shown) {
        auto* box = qobject_cast<QMessageBox*>(shown);
        QVERIFY(box);
        opened.title = box->windowTitle();
        opened.text = box->text();
        opened.shot = box->grab().toImage();
        box->button(QMessageBox::Ok)->click();
    });
    bound.ClickStatus();
    return opened;
}

// Every caption the flows can put on the status line, with the widest numbers each can carry.
std::vector<seo::Text> EveryStatusCaption() {
    // The busy caption and the bad-pass-count caption need no numbers.
    std::vector<seo::Text> captions = {seo::texts::kBusyCaption, seo::BadPassCountCaption()};
    // Running captions from one digit to two, and at the last pass.
    for (const auto& [pass, passes] : {std::pair{1, 2}, {9, 10}, {10, 10}, {88, 99}, {99, 99}}) {
        captions.push_back(seo::RunningCaption(pass, passes));
    }
    for (const int passes : {1, 10, 99}) {
        seo::RunOutcome done;
        done.passes = passes;
        done.completedPasses = passes;
        // A run completed in full, for one, two and three pass counts.
        captions.push_back(seo::RunOutcomeCaption(done));
    }
    // Each failure cause whose value lies from kUnreachable to kCancelled, at the first, a middle
    // and the last pass.
    for (int cause = static_cast<int>(seo::FailureCause::kUnreachable);
         cause <= static_cast<int>(seo::FailureCause::kCancelled); ++cause) {
        for (const auto& [failedPass, passes] : {std::pair{1, 1}, {2, 10}, {99, 99}}) {
            seo::RunOutcome failed;
            failed.passes = passes;
            failed.failedPass = failedPass;
            failed.failure.cause = static_cast<seo::FailureCause>(cause);
            captions.push_back(seo::RunOutcomeCaption(failed));
        }
    }
    // Batch progress up to five digits on both sides.
    for (const auto& [done, total] : {std::pair{0, 1}, {9999, 10000}, {88888, 99999}, {99999, 99999}}) {
        captions.push_back(seo::BatchRunningCaption(done, total));
    }
    for (const auto& [saved, failed] : {std::pair{1, 0}, {9000, 1000}, {0, 99999}, {99999, 0}, {88888, 11111},
                                         {99999, 99999}}) {
        // Batch ends from all saved to all failed, up to five digits each.
        captions.push_back(seo::BatchDoneCaption(saved, failed));
    }
    return captions;
}

}  // namespace

class StatusTest : public QObject {
    Q_OBJECT

private slots:
    void everyCaptionFitsTheStatusLine() {
        // No run starts here, so the service address is never used.
        BoundWindow bound("127.0.0.1:9");
        QLabel* status = bound.Status();
        const QFont captionFont = status->font();
        // The label's own size; each refitted font is judged against it.
        QCOMPARE(captionFont.pixelSize(), 12);
        int refitted = 0;
        for (const seo::Text& caption : EveryStatusCaption()) {
            const QString shown = Shown(caption);
            bound.services->SetLabelCaption(control::kStatusLabel, caption);
            QCOMPARE(status->text(), shown);
            // The drawn text of each caption must be there and lie wholly inside the label.
            const QRect ink = InkOfLabelText(*status);
            const int natural = QFontMetrics(captionFont).horizontalAdvance(shown);
            // Logs each caption's natural width at 12 px beside the size and face it was drawn at.
            qInfo("%4d px at 12 px, drawn at %2d px in %s: %s", natural, status->font().pixelSize(),
                  qPrintable(status->font().family()), qPrintable(shown));
            QVERIFY2(!ink.isEmpty(), qPrintable(shown));
            QVERIFY2(QRect(QPoint(0, 0), status->size()).contains(ink),
                     qPrintable(shown + QStringLiteral(" draws %1,%2 %3x%4 in %5x%6 at %7 px")
                                            .arg(ink.x())
                                            .arg(ink.y())
                                            .arg(ink.width())
                                            .arg(ink.height())
                                            .arg(status->width())
                                            .arg(status->height())
                                            .arg(status->font().pixelSize())));
            // Another face or a smaller size only where the caption's own would be cut, and never
            // too small to read.
            if (status->font() != captionFont) {
                ++refitted;
                // A font change is allowed only for captions that would not fit the label at its
                // own font.
                QVERIFY2(!TextFitsAt(captionFont, shown, status->size()), qPrintable(shown));
                QVERIFY2(status->font().pixelSize() >= 9, qPrintable(shown));
            }
            // Every caption is bold and pure red, whatever its font.
            QCOMPARE(status->font().bold(), true);
            QCOMPARE(status->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        }
        qInfo("%d captions drawn in another face or size", refitted);
        // A short caption after a long one is back at the label's own size.
        seo::RunOutcome done;
        done.passes = 1;
        done.completedPasses = 1;
        // The last caption of the list is a batch end; a one-pass completion must put the font
        // back to the label's own.
        bound.services->SetLabelCaption(control::kStatusLabel, seo::RunOutcomeCaption(done));
        QCOMPARE(status->font(), captionFont);
    }

    void aRunShowsEachPassWhileTheWindowStaysFreeThenItsEnd() {
        // The answer to POST n is pass n+1's, so posts 0, 1, 2 give passes 1, 2, 3.
        ScriptedService service([](const std::string&, int post) { return Rewritten(post + 1); });
        // Holding before any POST: allowed and answered both start at 0, so each POST waits for
        // one Release.
        service.HoldAnswers();
        BoundWindow bound(service.Address());
        QVERIFY(QTest::qWaitForWindowExposed(bound.window.get()));
        auto* source = FindControl<QPlainTextEdit>(*bound.window, control::kSourceBox);
        source->setPlainText(QStringLiteral("我们的文章很重要"));
        FindControl<QLineEdit>(*bound.window, control::kPassCountBox)->setText(QStringLiteral("3"));
        QVERIFY(bound.StatusIsPlain());

        bound.Click(control::kGenerateButton);
        // The click has returned: the run goes on beside the window, nothing of it shown yet.
        QCOMPARE(bound.Status()->text(), Shown(seo::texts::kBusyCaption));
        QVERIFY(!bound.Button(control::kGenerateButton)->isEnabled());
        QVERIFY(bound.StatusIsPlain());
        QVERIFY(bound.Shot().save(ScreenshotFile(QStringLiteral("status-busy"))));

        for (int pass = 1; pass <= 3; ++pass) {
            const QString caption = QStringLiteral("第 %1/3 次处理中…").arg(pass);
            // The pass caption shows while its answer is still held; generous timeouts for slow
            // machines.
            QTRY_COMPARE_WITH_TIMEOUT(bound.Status()->text(), caption, 60000);
            // The pass's request has arrived and is waiting, so the count equals the pass.
            QTRY_COMPARE_WITH_TIMEOUT(service.Posts().size(), std::size_t(pass), 60000);
            QVERIFY(!bound.Button(control::kGenerateButton)->isEnabled());
            // Clicks on the greyed-out button and on the line start and open nothing.
            bound.Click(control::kGenerateButton);
            bound.ClickStatus();
            QVERIFY(bound.record.messages.isEmpty());
            QVERIFY(bound.StatusIsPlain());
            if (pass == 2) {
                QVERIFY(bound.Shot().save(ScreenshotFile(QStringLiteral("status-pass"))));
                // Pass 2's answer is still held, so the window must stay usable in the middle of a
                // run.
                SwitchPagesAndTypeWhileTheRunWaits(bound);
            }
            // Release() lets exactly one held answer go, which moves the run to the next pass.
            service.Release();
        }
        // After the third answer, the completion caption; no fourth request is sent.
        QTRY_COMPARE_WITH_TIMEOUT(bound.Status()->text(), QStringLiteral("处理完成，共 3 次"), 60000);
        QCOMPARE(service.Posts().size(), std::size_t(3));
        QVERIFY(bound.Button(control::kGenerateButton)->isEnabled());
        // Only the last pass's answer fills the boxes.
        QCOMPARE(FindControl<QPlainTextEdit>(*bound.window, control::kResultBox)->toPlainText(), QStringLiteral("第3次改写"));
        QCOMPARE(FindControl<QTextEdit>(*bound.window, control::kReportBox)->toPlainText(), QStringLiteral("原创度 93%"));
        // What was typed meanwhile stays.
        QCOMPARE(source->toPlainText(), QStringLiteral("我们的文章很重要 and more"));
        QVERIFY(bound.StatusInvitesAClick());
        QVERIFY(bound.Shot().save(ScreenshotFile(QStringLiteral("status-done"))));

        // A real message box for the click, so its title and text can be read.
        bound.record.realMessages = true;
        const OpenedMessage opened = ClickStatusAndReadMessage(bound);
        QCOMPARE(opened.title, QStringLiteral("信息："));
        QCOMPARE(opened.text, QStringLiteral("处理完成，共 3 次。"));
    }

    // Each kind of failure: its caption on the line, and in the message a click opens, the full
    // reason; the boxes keep what the last good pass gave.
    void failuresSayWhyOnTheLineAndInFullOnAClick() {
        // No hold here: every answer goes out at once.
        ScriptedService service([](const std::string&, int post) { return Rewritten(post + 1); });
        BoundWindow bound(service.Address());
        bound.record.realMessages = true;
        QVERIFY(QTest::qWaitForWindowExposed(bound.window.get()));
        FindControl<QPlainTextEdit>(*bound.window, control::kSourceBox)->setPlainText(QStringLiteral("文章"));
        auto* passes = FindControl<QLineEdit>(*bound.window, control::kPassCountBox);

        struct FailureCase {
            const char* name;
            // The case's script; requests is how many POSTs this case adds, result what the result
            // box must hold, and each of inDetails must appear in the opened message.
            ScriptedService::Script script;  // empty: nothing listens at the service's address
            QString passes;
            QString caption;
            QStringList inDetails;
            std::size_t requests;
            QString result;
        };
        // Order matters: the last case stops the service for good.
        const FailureCase cases[] = {
            {"service-message",
             [](const std::string&, int) {
                 return ErrorAnswer("403 Forbidden",
                                    "{\"error\":\"forbidden\",\"message\":\"\xE7\xAD\xBE\xE5\x90\x8D\xE9\x94\x99\xE8\xAF\xAF\"}");
             },
             QStringLiteral("1"), QStringLiteral("处理失败：服务返回错误"),
             {QStringLiteral("服务器返回了错误信息。"), QStringLiteral("HTTP 状态：403"), QStringLiteral("服务器的信息：签名错误"),
              QStringLiteral("没有得到改写结果，结果框保持为空。")},
             1, QString()},
            {"not-json",
             [](const std::string&, int) {
                 return seo::test::HttpAnswer("200 OK", {"Content-Type: text/html"},
                                              "<html><body><h1>502 Bad Gateway</h1></body></html>");
             },
             QStringLiteral("1"), QStringLiteral("处理失败：应答无法识别"),
             {QStringLiteral("服务器的应答不是可以识别的 JSON。"),
              QStringLiteral("应答的开头：<html><body><h1>502 Bad Gateway</h1></body></html>")},
             1, QString()},
            {"second-pass-failed",
             [](const std::string&, int post) {
                 // SetScript restarts the count, so post 0 is this case's first request.
                 if (post == 0) return Rewritten(1);
                 return ErrorAnswer("429 Too Many Requests", "{\"error\":\"quota\",\"msg\":\"quota used up\"}");
             },
             QStringLiteral("3"), QStringLiteral("第2次失败：服务返回错误"),
             {QStringLiteral("第 2 次处理失败（共 3 次）。"), QStringLiteral("HTTP 状态：429"),
              QStringLiteral("服务器的信息：quota used up"), QStringLiteral("结果框显示的是第 1 次处理的结果。")},
             2, QStringLiteral("第1次改写")},
            {"bad-pass-count", [](const std::string&, int post) { return Rewritten(post + 1); }, QStringLiteral("abc"),
             QStringLiteral("处理次数无效"),
             {QStringLiteral("处理次数无效：请填写 1 或更大的整数。"), QStringLiteral("现在填写的是“abc”，没有发送任何请求。")}, 0,
             QString()},
            // Last: the service goes away for good.
            {"unreachable", {}, QStringLiteral("1"), QStringLiteral("处理失败：无法连接服务器"),
             {QStringLiteral("无法连接到服务器：连接被拒绝、找不到主机或网络不通。")}, 0, QString()},
        };
        for (const FailureCase& c : cases) {
            const QByteArray where(c.name);
            // An empty script stops the server; its address stays, but nothing listens there.
            if (c.script) {
                service.SetScript(c.script);
            } else {
                service.Stop();
            }
            // The requests seen so far, since Posts keeps every case's. After Stop it is empty, so
            // the unreachable case counts from 0.
            const std::size_t before = service.Posts().size();
            passes->setText(c.passes);
            bound.Click(control::kGenerateButton);
            // The button coming back marks the end of the run.
            QTRY_VERIFY2_WITH_TIMEOUT(bound.Button(control::kGenerateButton)->isEnabled(), where.constData(), 60000);
            QVERIFY2(bound.Status()->text() == c.caption, qPrintable(where + ": " + bound.Status()->text()));
            // The difference is taken on std::size_t, so the expected count is std::size_t too.
            QVERIFY2(service.Posts().size() - before == c.requests, where.constData());
            QVERIFY2(FindControl<QPlainTextEdit>(*bound.window, control::kResultBox)->toPlainText() == c.result,
                     where.constData());
            QVERIFY2(bound.StatusInvitesAClick(), where.constData());
            // The line's screenshot is saved before the message is opened.
            QVERIFY(bound.Shot().save(ScreenshotFile(QStringLiteral("status-") + QLatin1String(c.name))));

            // The click opens the real box, which is read and closed with OK.
            const OpenedMessage opened = ClickStatusAndReadMessage(bound);
            QVERIFY(opened.shot.save(ScreenshotFile(QStringLiteral("details-") + QLatin1String(c.name))));
            QVERIFY2(opened.title == QStringLiteral("信息："), where.constData());
            for (const QString& part : c.inDetails) {
                QVERIFY2(opened.text.contains(part), qPrintable(where + ": " + opened.text));
            }
        }
    }

    void statusLineInvitesAClickOnlyWhileAClickShowsSomething() {
        // No run starts here, so the address is never used.
        BoundWindow bound("127.0.0.1:9");
        QVERIFY(bound.StatusIsPlain());
        bound.ClickStatus();
        // A plain line opens nothing, neither a message nor a batch report.
        QVERIFY(bound.record.messages.isEmpty() && bound.record.batchReports.isEmpty());

        // A batch without problems has nothing to show; its line takes the place of the run's.
        auto batch = seo::BatchProgress::Start(*bound.services, bound.state.Status(), 2, seo::NativePath("/tmp"));
        QCOMPARE(bound.Status()->text(), QStringLiteral("批量处理中：0/2"));
        QVERIFY(bound.StatusIsPlain());
        // One saved file: the line does not yet invite a click.
        batch->FileDone(seo::NativePath("/tmp/a.txt"), SavedFile());
        // A failure so far: its details can be opened while the batch still goes.
        batch->FileDone(seo::NativePath("/tmp/b.txt"), FailedFile(seo::FailureCause::kNoText, seo::Utf8ToAnsi(u8"应答没有内容")));
        // QTRY because the caption may reach the label later, through the window's event loop.
        QTRY_COMPARE(bound.Status()->text(), QStringLiteral("批量处理完成：成功 1，失败 1"));
        QVERIFY(bound.StatusInvitesAClick());
        // The recording dialogs log the report; no retry answers are scripted, so it answers no
        // retry.
        bound.ClickStatus();
        QCOMPARE(bound.record.batchReports.size(), 1);
        // The report holds only the one failed file.
        QCOMPARE(bound.record.batchReports[0].failed.size(), std::size_t(1));

        // A new batch takes the line over: the earlier failure no longer invites a click.
        auto clean = seo::BatchProgress::Start(*bound.services, bound.state.Status(), 1, seo::NativePath("/tmp"));
        QVERIFY(bound.StatusIsPlain());
        clean->FileDone(seo::NativePath("/tmp/c.txt"), SavedFile());
        QTRY_COMPARE(bound.Status()->text(), QStringLiteral("批量处理完成：成功 1，失败 0"));
        QVERIFY(bound.StatusIsPlain());
        bound.ClickStatus();
        // Still one report: a click on the clean batch's line opened nothing.
        QCOMPARE(bound.record.batchReports.size(), 1);
    }

    // What the batch's buttons chose shows on the line: how many files, then the folder's name
    // with its full path on hover. A failed batch's details give way to the choice.
    void chosenFilesAndFolderShowOnTheLine() {
        BoundWindow bound("127.0.0.1:9");
        // One failed file, so the line invites a click before the choices are made.
        auto batch = seo::BatchProgress::Start(*bound.services, bound.state.Status(), 1, seo::NativePath("/tmp"));
        batch->FileDone(seo::NativePath("/tmp/b.txt"), FailedFile(seo::FailureCause::kNoText, seo::Utf8ToAnsi(u8"应答没有内容")));
        QTRY_COMPARE(bound.Status()->text(), QStringLiteral("批量处理完成：成功 0，失败 1"));
        QVERIFY(bound.StatusInvitesAClick());

        // 24 chosen files, answered by the recording dialogs.
        for (int index = 1; index <= 24; ++index) bound.record.filesToAnswer.append(QStringLiteral("/data/in/%1.txt").arg(index));
        const QString folder = QStringLiteral("/data/文章输出/第二批改写结果");
        bound.record.folderToAnswer = folder;
        bound.Click(control::kImportFilesButton);
        // Only the count shows, and the failed batch's invitation is gone.
        QCOMPARE(bound.Status()->text(), QStringLiteral("已选择 24 个文件"));
        QVERIFY(bound.StatusIsPlain());
        bound.ClickStatus();
        // The click no longer opens the earlier batch's report.
        QVERIFY(bound.record.batchReports.isEmpty());
        QVERIFY(bound.Shot().save(ScreenshotFile(QStringLiteral("status-files-chosen"))));

        bound.Click(control::kChooseSaveDirButton);
        // Only the last folder's name shows; the full path is the tooltip.
        QCOMPARE(bound.Status()->text(), QStringLiteral("保存到：第二批改写结果"));
        QCOMPARE(bound.Status()->toolTip(), folder);
        // No cursor is set on the label for the folder caption.
        QVERIFY(!bound.Status()->testAttribute(Qt::WA_SetCursor));
        const QRect ink = InkOfLabelText(*bound.Status());
        // The Chinese folder name fits inside the label.
        QVERIFY(QRect(QPoint(0, 0), bound.Status()->size()).contains(ink));
        QVERIFY(bound.Shot().save(ScreenshotFile(QStringLiteral("status-folder-chosen"))));

        // A cancelled browser clears the folder, and says so.
        bound.record.folderToAnswer.clear();
        bound.Click(control::kChooseSaveDirButton);
        // An empty answer is a cancelled browser: the folder is cleared, and the line says so.
        QCOMPARE(bound.Status()->text(), QStringLiteral("未选择保存目录"));
        QVERIFY(bound.StatusIsPlain());
        // The next caption takes the hint away.
        bound.record.folderToAnswer = folder;
        bound.Click(control::kChooseSaveDirButton);
        QCOMPARE(bound.Status()->toolTip(), folder);
        // Any new caption set directly ends the folder's hint.
        bound.services->SetLabelCaption(control::kStatusLabel, seo::Utf8ToAnsi(u8"批量处理中：0/24"));
        QVERIFY(bound.StatusIsPlain());
    }

private:
    static bool TextFitsAt(const QFont& font, const QString& text, QSize box);

    // While the service holds the answer: another page is shown and painted, and what is typed
    // into the boxes arrives.
    static void SwitchPagesAndTypeWhileTheRunWaits(BoundWindow& bound) {
        auto* tabs = FindControl<QTabWidget>(*bound.window, control::kTabControl);
        QWidget* usage = FindControl<QWidget>(*bound.window, control::kUsageBox);
        // Counts the usage box's paints, which happen only if the window keeps painting during the
        // run.
        PaintCounter usagePaints(usage);
        // Clicks the second tab's centre as a user would.
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
        QCOMPARE(tabs->currentIndex(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(usagePaints.paints > 0, 60000);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
        QCOMPARE(tabs->currentIndex(), 0);

        // The window is made active so the typed keys reach its boxes.
        bound.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(bound.window.get()));
        auto* source = FindControl<QPlainTextEdit>(*bound.window, control::kSourceBox);
        source->setFocus();
        // The cursor goes to the end, so the typed text is appended to the source.
        source->moveCursor(QTextCursor::End);
        QTest::keyClicks(source, QStringLiteral(" and more"));
        auto* passes = FindControl<QLineEdit>(*bound.window, control::kPassCountBox);
        passes->setFocus();
        // The selection is replaced, so the box holds "12" rather than "312".
        passes->selectAll();
        QTest::keyClicks(passes, QStringLiteral("12"));
        QCOMPARE(passes->text(), QStringLiteral("12"));
    }
};

bool StatusTest::TextFitsAt(const QFont& font, const QString& text, QSize box) {
    // A throwaway label of the same size and font: any ink outside it means the text is cut.
    QLabel probe;
    probe.setFont(font);
    probe.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    probe.resize(box);
    probe.setText(text);
    // Any ink at all, the faintest edge of a glyph included.
    return QRect(QPoint(0, 0), box).contains(InkOfLabelText(probe, 255));
}

APP_TEST_SUITE("status", StatusTest)

#include "status_test.moc"
