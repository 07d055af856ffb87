// The links view comes from a library of its own, loaded once the window is drawn: the window
// finds it, and where it cannot be loaded the links page says so and nothing else breaks.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <cstdio>

#include <memory>

#include "app/links_view_library.h"
#include "app/main_window.h"
#include "app_tests.h"
#include "local_page_server.h"

namespace {

// The view is looked up under this name, and its notice under this name plus "Unavailable".
const QString kViewName = QStringLiteral("linksView");
// Size the host must take in every case, whether it holds the notice or the view, which must fill
// it.
constexpr QSize kSize(864, 544);

// A library file that cannot give the view, and how to make it.
struct UnusableLibrary {
    const char* what;
    // Makes or names the file inside `folder` and returns its path; `what` labels failures.
    QString (*make)(const QDir& folder);
};

// The three cases are: a path with no file, a text file with a library suffix, and a real library
// taken from Qt's own library folder.
const UnusableLibrary kUnusable[] = {
    {"missing", [](const QDir& folder) { return folder.filePath(QStringLiteral("absent.so")); }},
    {"not a library",
     [](const QDir& folder) {
         const QString file = folder.filePath(QStringLiteral("text.so"));
         QFile text(file);
         // If the write cannot open the file, the path is still returned and the case then behaves
         // like the missing file.
         if (text.open(QIODevice::WriteOnly)) text.write("not a shared object\n");
         return file;
     }},
    {"a library without the entry",
     [](const QDir&) {
         return QDir(QLibraryInfo::path(QLibraryInfo::LibrariesPath)).filePath(QStringLiteral("libQt6Core.so.6"));
     }},
};

// The window of a program that finds no links-view library: reports what its links page
// shows once the window has tried to make the view, with a screenshot of that page.
int WindowWithoutTheLibrary() {
    seo::MainWindow window({"127.0.0.1:9", "forum.test", "1", "2"});
    window.show();
    QLabel* notice = nullptr;
    QTimer poll;
    // Polls every 20 ms for the notice and ends the event loop with 0 as soon as it exists.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        notice = FindControl<QLabel>(window, std::string(control::kLinksView) + "Unavailable");
        if (notice) QCoreApplication::exit(0);
    });
    poll.start(20);
    // After 60 seconds the loop ends with 1, so a notice that never appears makes the child return
    // 1.
    QTimer::singleShot(60'000, [] { QCoreApplication::exit(1); });
    if (QCoreApplication::exec() != 0 || !notice) return 1;
    // Page 2 is selected so that the saved screenshot shows the links page.
    FindControl<QTabWidget>(window, control::kTabControl)->setCurrentIndex(2);
    window.grab().save(ScreenshotFile(QStringLiteral("links-unavailable")));
    // The parent test reads these two lines from standard output; view=0 means no web view was
    // made.
    std::printf("view=%d\nnotice=%s\n", FindControl<QWebEngineView>(window, control::kLinksView) != nullptr,
                notice->text().toUtf8().constData());
    return 0;
}

}  // namespace

// Registered under the name the parent passes after --child when it starts the copied program.
APP_TEST_CHILD("window-without-the-library", WindowWithoutTheLibrary)

class LinksViewTest : public QObject {
    Q_OBJECT

private slots:
    // The served page's title, "links", is what the view tests wait for to know that the page
    // loaded.
    void initTestCase() {
        server_ = std::make_unique<LocalPageServer>(
            QByteArray("<!DOCTYPE html><html><head><title>links</title></head><body>links</body></html>"));
        QVERIFY(server_->Port() != 0);
        QVERIFY(folder_.isValid());
    }

    void theProgramLooksInstalledFolderFirstThenBesideItself() {
        // The first entry is the installed location and the second is the program's own folder;
        // both use the same file name.
        const QStringList files = seo::LinksViewLibraryFiles();
        QCOMPARE(files.size(), 2);
        const QDir program(QCoreApplication::applicationDirPath());
        QCOMPARE(QFileInfo(files[1]).absolutePath(), program.absolutePath());
        QCOMPARE(QFileInfo(files[0]).fileName(), QFileInfo(files[1]).fileName());
        // In the program's own folder under the library folder, whatever the prefix.
        QCOMPARE(QFileInfo(files[0]).dir().dirName(), QStringLiteral("seo-rewriter"));
        QVERIFY2(QFileInfo(files[0]).absolutePath() != program.absolutePath(), qPrintable(files[0]));
        // The build tree has it beside the tests, as beside the program.
        QVERIFY2(QFileInfo(files[1]).isFile(), qPrintable(files[1]));
    }

    void anUnusableLibraryLeavesANoticeInsteadOfTheView() {
        for (const UnusableLibrary& unusable : kUnusable) {
            // Each unusable file is offered alone, and a host must still come back, parented and
            // sized, holding a notice that fits inside it.
            const QString file = unusable.make(QDir(folder_.path()));
            QWidget parent;
            QWidget* host = seo::LoadLinksView(&parent, kViewName, Address(), kSize, {file});
            QVERIFY2(host, unusable.what);
            QCOMPARE(host->parentWidget(), &parent);
            QCOMPARE(host->size(), kSize);
            QVERIFY2(!host->findChild<QWebEngineView*>(), unusable.what);
            auto* notice = host->findChild<QLabel*>(kViewName + QStringLiteral("Unavailable"));
            QVERIFY2(notice, unusable.what);
            QVERIFY2(notice->text().startsWith(QStringLiteral("友情链接页面无法显示")), qPrintable(notice->text()));
            QVERIFY(host->rect().contains(notice->geometry()));
        }
    }

    void theFirstUsableLibraryGivesTheView() {
        QStringList files;
        for (const UnusableLibrary& unusable : kUnusable) files << unusable.make(QDir(folder_.path()));
        // The working library is offered last, so the view appears only if the three failed
        // candidates before it are passed over.
        files << seo::LinksViewLibraryFiles().last();
        QWidget parent;
        QWidget* host = seo::LoadLinksView(&parent, kViewName, Address(), kSize, files);
        auto* view = host->findChild<QWebEngineView*>(kViewName);
        QVERIFY(view);
        QVERIFY(!host->findChild<QLabel*>(kViewName + QStringLiteral("Unavailable")));
        QCOMPARE(view->geometry(), QRect(QPoint(0, 0), kSize));
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("links"), 60000);
    }

    void aProgramWithoutTheLibraryRunsAndItsLinksPageSaysSo() {
        // This program, copied into a fresh folder: no library beside it, none in its installed place.
        const QString program = QDir(folder_.path()).filePath(QStringLiteral("program/bin/app_tests"));
        QVERIFY(QDir().mkpath(QFileInfo(program).absolutePath()));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
        QProcess child;
        child.start(program, {QStringLiteral("--child"), QStringLiteral("window-without-the-library")});
        // The 120 s wait is longer than the child's own 60 s limit, so a stuck child reports its
        // exit code instead of timing out here.
        QVERIFY(child.waitForFinished(120000));
        const QByteArray output = child.readAllStandardOutput();
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("view=0\n"), output.constData());
        QVERIFY2(output.contains("notice=友情链接页面无法显示"), output.constData());
    }

    void theWindowKeepsItsNativeWindowAndFocusWhenTheViewArrives() {
        seo::MainWindow window({server_->Host().toStdString(), "forum.test", "1", "2"});
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* source = FindControl<QPlainTextEdit>(window, control::kSourceBox);
        source->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), source);
        // The native handle is taken before the view arrives, so the later comparison shows that
        // the view did not replace the window's native window.
        const WId native = window.winId();
        QWebEngineView* view = nullptr;  // made after the window's first paint
        // The assignment inside the wait keeps the view found on the successful try.
        QTRY_VERIFY_WITH_TIMEOUT((view = FindControl<QWebEngineView>(window, control::kLinksView)), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("links"), 60000);
        QCOMPARE(window.winId(), native);
        QVERIFY(window.isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), source);
        // Typing after the view loads shows that keys still reach the box that had focus.
        QTest::keyClicks(source, QStringLiteral("typed"));
        QCOMPARE(source->toPlainText(), QStringLiteral("typed"));
    }

    // The server is stopped here, at the end of the suite.
    void cleanupTestCase() { server_.reset(); }

private:
    QUrl Address() const { return QUrl(QStringLiteral("http://%1/gg/you.html").arg(server_->Host())); }

    std::unique_ptr<LocalPageServer> server_;
    // Holds the made files and the program copy; the folder is removed when the test object is
    // destroyed.
    QTemporaryDir folder_;
};

APP_TEST_SUITE("links_view", LinksViewTest)

#include "links_view_test.moc"
