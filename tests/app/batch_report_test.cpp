// A batch's details: the real window that lists the failed files with why and the files saved
// with replaced characters, its buttons, a list of a thousand failures out of ten thousand
// files, and the retry from a click on the status line through to the new summary.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <map>
#include <set>
#include <thread>

#include "app/batch_report_dialog.h"
#include "app/qt_window_services.h"
#include "app_tests.h"
#include "label_ink.h"
#include "encoding/code_page.h"
#include "generation/batch_progress.h"
#include "modal_answer.h"
#include "scripted_service.h"
#include "status_window.h"
#include "support/flow_test_support.h"

namespace {

// Converts a UTF-8 literal with Utf8ToAnsi, the encoding the report's texts are held in, so the
// dialog's own decoding is part of what the tests compare.
seo::Text Cp936(const char8_t* utf8) { return seo::Utf8ToAnsi(utf8); }

// What a list of the details window shows, row by row: "file|reason".
QStringList RowsOf(const QTableView* list) {
    QStringList rows;
    // A missing list yields no rows, so a report without failures compares equal to an empty list.
    if (!list) return rows;
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        // Column 0 is the file and column 1 the reason; joining them with "|" makes each row
        // comparable as one string.
        rows.append(model->index(row, 0).data().toString() + QLatin1Char('|') + model->index(row, 1).data().toString());
    }
    return rows;
}

// The caller must pass a list that exists; unlike RowsOf, this does not check for null.
QStringList HeadersOf(const QTableView* list) {
    const QAbstractItemModel* model = list->model();
    return {model->headerData(0, Qt::Horizontal).toString(), model->headerData(1, Qt::Horizontal).toString()};
}

// What the details window showed when it opened, read before it is answered.
struct OpenedReport {
    QString title;
    QString summary;
    QStringList headings;
    QStringList failed;
    QStringList replaced;
    QStringList buttons;
    QImage shot;
};

// Everything is read while the modal dialog is still open, before the answer closes it. A widget
// that is not a BatchReportDialog leaves every field empty, which then fails the comparisons.
OpenedReport ReadReport(QWidget* shown) {
    OpenedReport opened;
    auto* dialog = dynamic_cast<seo::BatchReportDialog*>(shown);
    if (!dialog) return opened;
    opened.title = dialog->windowTitle();
    // The summary label is looked up by its object name. The headings are optional and appear only
    // for the sections the report has.
    opened.summary = dialog->findChild<QLabel*>(QStringLiteral("batchSummary"))->text();
    for (const char* name : {"failedHeading", "replacedHeading"}) {
        if (auto* heading = dialog->findChild<QLabel*>(QLatin1String(name))) opened.headings.append(heading->text());
    }
    opened.failed = RowsOf(dialog->FailedList());
    opened.replaced = RowsOf(dialog->ReplacedList());
    // Only visible buttons are listed, so a report without failures is expected to show just the
    // close button.
    for (QAbstractButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->isVisible()) opened.buttons.append(button->text());
    }
    // The image of the dialog as shown is kept so that a later step can save it as a screenshot.
    opened.shot = dialog->grab().toImage();
    return opened;
}

// A file problem pairs the native path with a reason converted like the summary.
seo::FileProblem Problem(const char* path, const char8_t* reason) { return {seo::NativePath(path), Cp936(reason)}; }

}  // namespace

class BatchReportTest : public QObject {
    Q_OBJECT

private slots:
    // Shows one report four times, answered a different way each time. Only the retry button makes
    // ShowBatchReport return true; close, Escape and Enter all decline, so Enter does not trigger
    // the retry.
    void detailsWindowListsTheFilesAndAnswersByItsButtons() {
        BoundWindow bound("127.0.0.1:9");
        seo::QtWindowServices services(*bound.window, std::make_unique<seo::QtDialogs>());
        seo::BatchReport report;
        report.summary = Cp936(u8"批量处理完成：成功 1，失败 3");
        // The first path has a non-ASCII file name, to check that the list shows it decoded.
        report.failed = {Problem("/data/in/配额.txt", u8"服务返回错误：used up"),
                         Problem("/data/in/page.txt", u8"服务器出错（HTTP 502）"),
                         Problem("/data/in/gone.txt", u8"应答没有内容")};
        report.replaced = {Problem("/data/in/emoji.txt", u8"有 2 个字符被替换为“?”")};

        struct Answer {
            const char* name;
            std::function<void(seo::BatchReportDialog&)> press;
            bool retry;
        };
        const Answer answers[] = {
            {"retry", [](seo::BatchReportDialog& d) { QTest::mouseClick(d.RetryButton(), Qt::LeftButton); }, true},
            {"close", [](seo::BatchReportDialog& d) { QTest::mouseClick(d.CloseButton(), Qt::LeftButton); }, false},
            {"escape", [](seo::BatchReportDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
            {"enter", [](seo::BatchReportDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }, false},
        };
        for (const Answer& answer : answers) {
            const QByteArray where(answer.name);
            OpenedReport opened;
            bool modal = false;
            // The callback receives the dialog that ShowBatchReport opens, reads it, then presses
            // the answer. ShowBatchReport returns only after that, so the checks below see what
            // was read.
            AnswerNextModal([&](QWidget* shown) {
                opened = ReadReport(shown);
                modal = shown->isModal();
                auto* dialog = dynamic_cast<seo::BatchReportDialog*>(shown);
                QVERIFY(dialog);
                answer.press(*dialog);
            });
            // The answer's name is the failure message, so a failing pass is identified.
            QVERIFY2(services.ShowBatchReport(report) == answer.retry, where.constData());
            QVERIFY(modal);
            QCOMPARE(opened.title, QStringLiteral("批量处理详情"));
            QCOMPARE(opened.summary, QStringLiteral("批量处理完成：成功 1，失败 3"));
            // Both headings show because this report has both failed and replaced files.
            QCOMPARE(opened.headings, (QStringList{QStringLiteral("失败的文件"), QStringLiteral("有字符被替换为“?”的文件（已保存）")}));
            // The file column shows only the file name, not the folder.
            QCOMPARE(opened.failed, (QStringList{QStringLiteral("配额.txt|服务返回错误：used up"),
                                                 QStringLiteral("page.txt|服务器出错（HTTP 502）"),
                                                 QStringLiteral("gone.txt|应答没有内容")}));
            QCOMPARE(opened.replaced, QStringList{QStringLiteral("emoji.txt|有 2 个字符被替换为“?”")});
            QCOMPARE(opened.buttons, (QStringList{QStringLiteral("重新上传失败的文件"), QStringLiteral("关闭")}));
            // Only the retry pass saves a screenshot, so each run writes one image of this dialog.
            if (answer.retry) QVERIFY(opened.shot.save(ScreenshotFile(QStringLiteral("batch-report-dialog"))));
        }

        // Only replaced characters: nothing to upload again.
        seo::BatchReport saved;
        saved.summary = Cp936(u8"批量处理完成：成功 1，失败 0");
        saved.replaced = report.replaced;
        OpenedReport opened;
        AnswerNextModal([&](QWidget* shown) {
            opened = ReadReport(shown);
            // Rejecting the dialog directly must also count as declining.
            qobject_cast<QDialog*>(shown)->reject();
        });
        QVERIFY(!services.ShowBatchReport(saved));
        QCOMPARE(opened.headings, QStringList{QStringLiteral("有字符被替换为“?”的文件（已保存）")});
        QVERIFY(opened.failed.isEmpty());
        // Without failures there is nothing to upload again, so no retry button is listed.
        QCOMPARE(opened.buttons, QStringList{QStringLiteral("关闭")});
    }

    // Exercises the list on a dialog shown by itself, without the services: headers, tooltips, row
    // layout and copying.
    void listsShowWholePathsOnHoverAndCopyTheSelectedRows() {
        seo::BatchReport report;
        report.summary = Cp936(u8"批量处理完成：成功 0，失败 2");
        // The second path has a non-ASCII folder and the second reason spans two lines, for the
        // tooltip and single-line checks below.
        report.failed = {Problem("/data/in/a.txt", u8"无法连接服务器"), Problem("/data/其他/b.txt", u8"服务返回错误：第一行\r\n第二行")};
        seo::BatchReportDialog dialog(report);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTableView* list = dialog.FailedList();
        QVERIFY(list);
        QCOMPARE(HeadersOf(list), (QStringList{QStringLiteral("文件"), QStringLiteral("原因")}));
        // The tooltip carries the whole path that the file column shortens.
        QCOMPARE(list->model()->index(1, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("/data/其他/b.txt"));
        // A reason of several lines stays on its row.
        QCOMPARE(list->model()->index(1, 1).data().toString(), QStringLiteral("服务返回错误：第一行 第二行"));
        // Fixed row heights keep a multi-line reason from making its row taller than the others.
        QCOMPARE(list->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(list->rowHeight(0), list->rowHeight(1));
        QVERIFY(list->editTriggers() == QAbstractItemView::NoEditTriggers);

        // The copy key belongs to the list while it has the keyboard.
        dialog.activateWindow();
        // The window must be active before the list can take focus. Focus arrives through the
        // event loop, hence the QTRY wait.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        list->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), list);
        list->selectAll();
        // Clearing the clipboard first means a copy that does nothing cannot pass on old clipboard
        // content.
        QApplication::clipboard()->clear();
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        // Rows are separated by newlines and columns by a tab. The copy carries whole paths rather
        // than the shown names, and the reason flattened as displayed.
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("/data/in/a.txt\t无法连接服务器\n/data/其他/b.txt\t服务返回错误：第一行 第二行"));
    }

    // Ten thousand files, a thousand failed: the list opens with its thousand rows, made from a
    // model and not as widgets, and scrolls to its last row.
    void aThousandFailuresOutOfTenThousandOpenAtOnceAndScroll() {
        BoundWindow bound("127.0.0.1:9");
        // With real reports, the status click shows the actual dialog, while batchReports still
        // records each report shown.
        bound.record.realBatchReports = true;
        QVERIFY(QTest::qWaitForWindowExposed(bound.window.get()));
        constexpr int kFiles = 10'000;
        // Progress is started for ten thousand files without any files or service: the test
        // reports each file's end itself.
        auto batch = seo::BatchProgress::Start(*bound.services, bound.state.Status(), kFiles, seo::NativePath("/out"));
        // The workers' ends, from a thread of their own as workers report them.
        std::thread workers([batch] {
            for (int i = 1; i <= kFiles; ++i) {
                const seo::NativePath path("/data/in/file" + std::to_string(i) + ".txt");
                // Every tenth file fails, giving 1000 failures and 9000 saved files. Each
                // failure's reason carries its file number, so the last row can be recognised.
                if (i % 10 == 0) {
                    batch->FileDone(path, FailedFile(seo::FailureCause::kServiceMessage,
                                                     Cp936(u8"服务返回错误：quota ") + std::to_string(i)));
                } else {
                    batch->FileDone(path, SavedFile());
                }
            }
        });
        // The thread is joined before waiting; the summary appears only as the window processes
        // events during the QTRY loop.
        workers.join();
        // The long timeout allows for ten thousand reports reaching the window.
        QTRY_COMPARE_WITH_TIMEOUT(bound.Status()->text(), QStringLiteral("批量处理完成：成功 9000，失败 1000"), 60000);
        QVERIFY(bound.StatusInvitesAClick());
        QVERIFY(bound.Shot().save(ScreenshotFile(QStringLiteral("status-batch-thousand-failed"))));

        int rows = 0;
        int widgets = 0;
        int firstVisibleRow = -1;
        bool lastRowShows = false;
        QString lastRow;
        bool scrolled = false;
        AnswerNextModal([&](QWidget* shown) {
            auto* dialog = dynamic_cast<seo::BatchReportDialog*>(shown);
            QVERIFY(dialog);
            QTableView* list = dialog->FailedList();
            rows = list->model()->rowCount();
            // Counts every child widget of the dialog: fewer than 50 shows the thousand rows are
            // model items, not widgets.
            widgets = static_cast<int>(dialog->findChildren<QWidget*>().size());
            // The list must open scrolled to the top.
            QCOMPARE(list->verticalScrollBar()->value(), 0);
            list->scrollToBottom();
            QScrollBar* bar = list->verticalScrollBar();
            scrolled = bar->maximum() > 0 && bar->value() == bar->maximum();
            firstVisibleRow = list->rowAt(0);
            // The last row's reason cell must lie wholly inside the viewport after scrolling.
            lastRowShows = list->viewport()->rect().contains(list->visualRect(list->model()->index(rows - 1, 1)));
            lastRow = RowsOf(list).constLast();
            QVERIFY(dialog->grab().save(ScreenshotFile(QStringLiteral("batch-report-thousand-scrolled"))));
            QTest::mouseClick(dialog->CloseButton(), Qt::LeftButton);
        });
        bound.ClickStatus();
        // Exactly one report was shown for the single click.
        QCOMPARE(bound.record.batchReports.size(), 1);
        QCOMPARE(rows, 1000);
        QVERIFY2(widgets < 50, qPrintable(QString::number(widgets)));
        QVERIFY(scrolled);
        QVERIFY(lastRowShows);
        // Scrolled to the end of 1000 rows, the top visible row must be past 900.
        QVERIFY2(firstVisibleRow > 900, qPrintable(QString::number(firstVisibleRow)));
        QCOMPARE(lastRow, QStringLiteral("file10000.txt|服务返回错误：quota 10000"));
        // Closed: nothing is uploaded again.
        QCOMPARE(bound.Status()->text(), QStringLiteral("批量处理完成：成功 9000，失败 1000"));
    }

    // A batch large enough for two-digit counts on both sides: the summary shows whole.
    void summaryOfTwentyFourFilesWithTwelveFailuresShowsWhole() {
        // Files whose content starts with "bad" get a quota error. The others are answered with
        // "R:" followed by their content.
        ScriptedService service([](const std::string& request, int) {
            const std::string file = seo::testing::UploadedFileBytes(seo::testing::RequestBody(request));
            if (file.rfind("bad", 0) == 0) {
                return seo::test::HttpAnswer("429 Too Many Requests", {}, "{\"error\":\"quota\",\"message\":\"used up\"}");
            }
            return seo::testing::JsonAnswer("R:" + file, "r");
        });
        QTemporaryDir in, out;
        BoundWindow bound(service.Address());
        QVERIFY(QTest::qWaitForWindowExposed(bound.window.get()));
        for (int index = 1; index <= 24; ++index) {
            // Odd indexes name ok files and even ones bad files, 12 of each, and each file's
            // content is its own name.
            const QString name = QLatin1String(index % 2 ? "ok" : "bad") + QString::number(index);
            QFile file(in.filePath(name + QStringLiteral(".txt")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(name.toUtf8());
            bound.record.filesToAnswer.append(file.fileName());
        }
        bound.record.folderToAnswer = out.path();
        // The record answers the file and folder dialogs these buttons open, so the three clicks
        // run a whole batch.
        bound.Click(control::kImportFilesButton);
        bound.Click(control::kChooseSaveDirButton);
        bound.Click(control::kBatchProcessButton);
        QTRY_COMPARE_WITH_TIMEOUT(bound.Status()->text(), QStringLiteral("批量处理完成：成功 12，失败 12"), 60000);
        QLabel* status = bound.Status();
        // InkOfLabelText gives what is actually drawn. It must fit inside the label in addition to
        // the advance width fitting, since the status label draws wide captions smaller.
        const QRect ink = InkOfLabelText(*status);
        QVERIFY(!ink.isEmpty());
        QVERIFY2(QRect(QPoint(0, 0), status->size()).contains(ink),
                 qPrintable(QStringLiteral("%1 px draws %2..%3 in %4").arg(status->font().pixelSize())
                                .arg(ink.left()).arg(ink.right()).arg(status->width())));
        QVERIFY2(QFontMetrics(status->font()).horizontalAdvance(status->text()) <= status->width(),
                 qPrintable(QString::number(QFontMetrics(status->font()).horizontalAdvance(status->text()))));
        QVERIFY(bound.Shot().save(ScreenshotFile(QStringLiteral("status-batch-24-files"))));
    }

    // A batch through the window's buttons against a service that fails some files: the details
    // list them with why, the retry uploads just those again, and the line then counts the retry.
    void failedFilesAreUploadedAgainFromTheDetails() {
        // Atomic because the service's handler reads it while the test thread sets it between the
        // first batch and the retry.
        std::atomic<bool> healed{false};
        ScriptedService service([&healed](const std::string& request, int) {
            const std::string body = seo::testing::RequestBody(request);
            const std::string file = seo::testing::UploadedFileBytes(body);
            // The escaped pair in this answer is one character that the save replaces, which gives
            // the one-replacement row expected below.
            if (file == "emoji") return seo::testing::JsonAnswer("smile \\ud83d\\ude00", "r");
            // Once healed, every file succeeds; before that, only names starting with "ok" do.
            if (healed || file.rfind("ok", 0) == 0) return seo::testing::JsonAnswer("R:" + file, "r");
            if (file == "quota") {
                return seo::test::HttpAnswer("429 Too Many Requests", {}, "{\"error\":\"quota\",\"message\":\"used up\"}");
            }
            // A 502 with an HTML body is reported as a server error with its HTTP status.
            if (file == "page") return seo::test::HttpAnswer("502 Bad Gateway", {}, "<html>bad gateway</html>");
            // Any other file, here gone, gets a 200 answer whose JSON is reported as having no
            // content.
            return seo::test::HttpAnswer("200 OK", {}, "{\"ck\":\"\"}");
        });
        QTemporaryDir in, out;
        BoundWindow bound(service.Address());
        bound.record.realBatchReports = true;
        QVERIFY(QTest::qWaitForWindowExposed(bound.window.get()));
        for (const char* name : {"ok1", "quota", "emoji", "page", "gone"}) {
            QFile file(in.filePath(QLatin1String(name) + QStringLiteral(".txt")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(name);
            bound.record.filesToAnswer.append(file.fileName());
        }
        bound.record.folderToAnswer = out.path();
        bound.Click(control::kImportFilesButton);
        bound.Click(control::kChooseSaveDirButton);
        bound.Click(control::kBatchProcessButton);
        // Two files are saved (ok1 and emoji) and three fail.
        QTRY_COMPARE_WITH_TIMEOUT(bound.Status()->text(), QStringLiteral("批量处理完成：成功 2，失败 3"), 60000);
        QVERIFY(bound.StatusInvitesAClick());
        QVERIFY(bound.Shot().save(ScreenshotFile(QStringLiteral("status-batch-failed"))));
        // Five uploads before the retry, one per file.
        QCOMPARE(service.Posts().size(), std::size_t(5));

        // Healed before the retry, so the three failed files now succeed.
        healed = true;
        OpenedReport opened;
        AnswerNextModal([&opened](QWidget* shown) {
            opened = ReadReport(shown);
            auto* dialog = dynamic_cast<seo::BatchReportDialog*>(shown);
            QVERIFY(dialog);
            QTest::mouseClick(dialog->RetryButton(), Qt::LeftButton);
        });
        bound.ClickStatus();
        QVERIFY(opened.shot.save(ScreenshotFile(QStringLiteral("batch-report"))));
        QCOMPARE(opened.summary, QStringLiteral("批量处理完成：成功 2，失败 3"));
        // The workers end in any order.
        QCOMPARE(QSet<QString>(opened.failed.begin(), opened.failed.end()),
                 (QSet<QString>{QStringLiteral("quota.txt|服务返回错误：used up"), QStringLiteral("page.txt|服务器出错（HTTP 502）"),
                                QStringLiteral("gone.txt|应答没有内容")}));
        QCOMPARE(opened.replaced, QStringList{QStringLiteral("emoji.txt|有 1 个字符被替换为“?”")});

        // The retry's own summary counts just the three files uploaded again, none of them failed.
        QTRY_COMPARE_WITH_TIMEOUT(bound.Status()->text(), QStringLiteral("批量处理完成：成功 3，失败 0"), 60000);
        const std::vector<std::string> posts = service.Posts();
        // Eight posts: the first five plus the three retried files.
        QCOMPARE(posts.size(), std::size_t(8));
        std::multiset<std::string> retried;
        for (std::size_t i = 5; i < posts.size(); ++i) {
            retried.insert(seo::testing::UploadedFileName(seo::testing::RequestBody(posts[i])));
        }
        // The retry uploads exactly the failed files, each once, with the replaced file not among
        // them.
        QVERIFY(retried == (std::multiset<std::string>{"gone.txt", "page.txt", "quota.txt"}));
        for (const char* name : {"quota.txt", "page.txt", "gone.txt"}) {
            QFile saved(QDir(out.path()).filePath(QLatin1String(name)));
            QVERIFY2(saved.open(QIODevice::ReadOnly), name);
            // Each retried file is saved under its own name as "R:" followed by its content, which
            // is the name without ".txt".
            QCOMPARE(saved.readAll(), QByteArray("R:") + QByteArray(name).chopped(4));
        }
        // The retry went well: its line has nothing more to show.
        QVERIFY(bound.StatusIsPlain());
        // A plain status line ignores the click, so the count of shown reports stays at one.
        bound.ClickStatus();
        QCOMPARE(bound.record.batchReports.size(), 1);
    }
};

APP_TEST_SUITE("batch_report", BatchReportTest)

#include "batch_report_test.moc"
