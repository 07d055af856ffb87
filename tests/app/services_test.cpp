// The window services on Qt: edit boxes and labels addressed by name in code page 936, the
// real dialogs driven as a user would, threads, and the state that start-up creates.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <future>
#include <thread>

#include <pthread.h>

#include "app/fatal_error_box.h"
#include "app/main_window.h"
#include "app/program_main.h"
#include "app/qt_window_services.h"
#include "generation/thread_start.h"
#include "app_tests.h"
#include "encoding/code_page.h"
#include "modal_answer.h"
#include "recording_dialogs.h"

namespace {

// Turns a UTF-8 literal into the program's own text in code page 936, so the tests can write
// Chinese in source and still hand the services, and compare against, the bytes they deal in.
seo::Text Cp936(const char* utf8) { return seo::Utf8ToAnsi(seo::Utf8View(utf8)); }

// Answers a file dialog as a user would: type into its name box, then accept. QVERIFY returns from
// this helper only, so a missing dialog or box marks the test failed without accepting anything.
void TypeIntoFileDialog(QWidget* modal, const QString& typed) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    QVERIFY(dialog);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(typed);
    // Accepting takes the typed text as the selection: several quoted names pick several files,
    // and a full path picks that folder.
    static_cast<QDialog*>(dialog)->accept();
}

// What a user reads in a dialog: its visible labels and buttons, without mnemonic marks.
struct DialogTexts {
    // Texts of visible, non-empty labels, with '&' marks taken out.
    QStringList labels;
    // Texts of visible, non-empty buttons in the order findChildren gives them, '&' marks taken
    // out; the test compares this list exactly.
    QStringList buttons;
    // Empty when the instruction label is hidden or absent, or when its text is wider than the
    // label and so would be cut.
    QRect instruction;  // where the folder dialog's instruction stands, in the dialog
    // The dialog as rendered, saved by the test as a screenshot.
    QImage shot;
};

// Only visible children with text count, so parts of the Qt dialog that are hidden in the current
// mode never make a test pass.
DialogTexts ReadDialog(QWidget* dialog) {
    DialogTexts texts;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->isVisible() && !label->text().isEmpty()) texts.labels.append(label->text().remove(QLatin1Char('&')));
        // The folder dialog's instruction is found by its object name; other dialogs have none,
        // which leaves the rectangle empty.
        if (label->objectName() == QLatin1String("folderInstruction") && label->isVisible()) {
            // The part of the label its text takes, where the dialog shows it.
            const QRect text = label->fontMetrics().boundingRect(label->text());
            // Worked through: a label at (10,40) in the dialog, 20 px high, with 80 px of text
            // gives QRect(10,40,80,20), clipped to the dialog's own rectangle.
            texts.instruction =
                QRect(label->mapTo(dialog, QPoint(0, 0)), QSize(text.width(), label->height())) & dialog->rect();
            // Text wider than its label is cut on screen, so it counts as not shown at all.
            if (text.width() > label->width()) texts.instruction = QRect();
        }
    }
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && !button->text().isEmpty()) texts.buttons.append(button->text().remove(QLatin1Char('&')));
    }
    // Grabbed while the dialog is still open inside the modal answer, before it is rejected.
    texts.shot = dialog->grab().toImage();
    return texts;
}

}  // namespace

// One main window and its services over the real Qt dialogs serve all slots and are built once;
// slots that need recorded dialogs or a fresh window build their own services.
class ServicesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The window takes fixed settings here; the dialog tests do not depend on the service
        // address.
        window_ = std::make_unique<seo::MainWindow>(seo::WindowSettings{"127.0.0.1:9", "forum.test", "1", "2"});
        // Real dialogs, so the slots below drive the dialogs a user would see.
        services_ = std::make_unique<seo::QtWindowServices>(*window_, std::make_unique<seo::QtDialogs>());
        window_->show();
        // Waiting for exposure gives modals a shown parent and lets widgets be grabbed and
        // clicked.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    void cleanupTestCase() {
        // The services were built over *window_, so they go before it.
        services_.reset();
        window_.reset();
    }

    // Routines posted from a worker must run on the window's thread, and never once the window is
    // gone.
    void postedRoutineRunsOnTheWindowThreadOnlyWhileTheWindowLives() {
        Qt::HANDLE ranOn = nullptr;
        std::thread worker([this, &ranOn] {
            // The worker is joined at once, so the routine can only run later, from the event loop
            // that QTRY_VERIFY turns.
            services_->PostToWindow(20, [&ranOn] { ranOn = QThread::currentThreadId(); });
        });
        worker.join();
        QTRY_VERIFY(ranOn != nullptr);
        QCOMPARE(ranOn, QThread::currentThreadId());

        // Workers outlive the window: what they post then, or had posted before, never runs.
        auto window = std::make_unique<seo::MainWindow>(seo::WindowSettings{"127.0.0.1:9", "forum.test", "1", "2"});
        // A second window with its own services, so the shared window survives this check.
        seo::QtWindowServices services(*window, std::make_unique<seo::QtDialogs>());
        int ran = 0;
        // Posted while the window lives, but not yet delivered when the window is destroyed.
        services.PostToWindow(0, [&ran] { ++ran; });
        window.reset();
        std::thread late([&services, &ran] { services.PostToWindow(0, [&ran] { ++ran; }); });
        late.join();
        // Delivers every queued event now, so a routine that had slipped through would already
        // have raised ran.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(ran, 0);
    }

    void multiLineBoxesTakeAndGiveCrLfInCodePage936() {
        // CR LF goes in, the box holds LF, and the blank line between the second line and "end" is
        // kept.
        services_->SetEditText(control::kSourceBox, Cp936("第一行\r\n第二行\r\n\r\nend"));
        auto* box = FindControl<QPlainTextEdit>(*window_, control::kSourceBox);
        QCOMPARE(box->toPlainText(), QStringLiteral("第一行\n第二行\n\nend"));
        QCOMPARE(services_->GetEditText(control::kSourceBox), Cp936("第一行\r\n第二行\r\n\r\nend"));
        // What the user types with Enter comes back as CR LF too.
        box->setPlainText(QStringLiteral("甲\n乙"));
        // Enter in the box gives LF; reading converts it back to CR LF.
        QCOMPARE(services_->GetEditText(control::kSourceBox), Cp936("甲\r\n乙"));
        // A character code page 936 cannot hold reads as "?".
        box->setPlainText(QStringLiteral("a\U0001F600b"));
        // U+1F600 has no form in code page 936, so it comes back as one "?" between a and b.
        QCOMPARE(services_->GetEditText(control::kSourceBox), seo::Text("a?b"));
    }

    void singleLineBoxAndLabelTakeTheirTexts() {
        // A single-line box and a label take text the same way as the multi-line box.
        services_->SetEditText(control::kPassCountBox, "12");
        QCOMPARE(FindControl<QLineEdit>(*window_, control::kPassCountBox)->text(), QStringLiteral("12"));
        QCOMPARE(services_->GetEditText(control::kPassCountBox), seo::Text("12"));
        services_->SetLabelCaption(control::kStatusLabel, Cp936("内容正在处理，请稍后！"));
        QCOMPARE(FindControl<QLabel>(*window_, control::kStatusLabel)->text(), QStringLiteral("内容正在处理，请稍后！"));
        // A long text is not cut.
        const seo::Text longText(100'000, 'x');
        // A 100000-character text is read back equal, so nothing caps the length.
        services_->SetEditText(control::kPassCountBox, longText);
        QCOMPARE(services_->GetEditText(control::kPassCountBox), longText);
    }

    void unknownControlsAreLeftAlone() {
        // An unknown name neither throws nor touches any control, and reads as empty text.
        services_->SetEditText("没有这个", "x");
        services_->SetLabelCaption("没有这个", "x");
        QCOMPARE(services_->GetEditText("没有这个"), seo::Text());
        // A label is not an edit box.
        QCOMPARE(services_->GetEditText(control::kSourceCaption), seo::Text());
    }

    void messageBoxIsModalWithTitleTextAndOkOnly() {
        QString title, text;
        // Starts as Critical, so reading NoIcon proves the icon really came from the box.
        QMessageBox::Icon icon = QMessageBox::Critical;
        int buttons = 0;
        bool modal = false;
        // The callback gets the next modal shown, while ShowMessage is still blocked inside it.
        AnswerNextModal([&](QWidget* shown) {
            auto* box = qobject_cast<QMessageBox*>(shown);
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->buttons().size();
            modal = box->isModal();
            // Pressing OK ends the modal, so ShowMessage returns and the checks below run.
            box->button(QMessageBox::Ok)->click();
        });
        services_->ShowMessage(Cp936("保存目录不能为空"));
        QCOMPARE(title, QStringLiteral("信息："));
        QCOMPARE(text, QStringLiteral("保存目录不能为空"));
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(buttons, 1);
        QVERIFY(modal);
    }

    void fileDialogGivesTheChosenFilesInOrderAndNothingOnCancel() {
        QTemporaryDir folder;
        // Two empty files, one with a Chinese name, made by opening each for writing.
        for (const char* name : {"一.txt", "b.txt"}) {
            QFile file(folder.filePath(QString::fromUtf8(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QString title, startDirectory, selectedFilter;
        QStringList filters;
        // Starts as AnyFile, so reading ExistingFiles proves the mode was set.
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        AnswerNextModal([&](QWidget* shown) {
            auto* dialog = qobject_cast<QFileDialog*>(shown);
            QVERIFY(dialog);
            title = dialog->windowTitle();
            startDirectory = dialog->directory().absolutePath();
            mode = dialog->fileMode();
            filters = dialog->nameFilters();
            selectedFilter = dialog->selectedNameFilter();
            // Moving the dialog to the temporary folder first makes the typed names resolve there.
            dialog->setDirectory(folder.path());
            // Typed in the reverse of their creation order; the result keeps the typed order,
            // b.txt then 一.txt.
            TypeIntoFileDialog(dialog, QStringLiteral("\"b.txt\" \"一.txt\""));
        });
        const std::vector<seo::NativePath> chosen = services_->ChooseFilesToOpen(Cp936("请输入欲打开的文件："));
        QCOMPARE(title, QStringLiteral("请输入欲打开的文件："));
        // The first dialog opens in the program's own directory.
        QCOMPARE(startDirectory, QDir(QCoreApplication::applicationDirPath()).absolutePath());
        QCOMPARE(mode, QFileDialog::ExistingFiles);
        QCOMPARE(filters, (QStringList{QStringLiteral("文本文件 (*.txt)"), QStringLiteral("所有文件 (*.*)")}));
        QCOMPARE(selectedFilter, QStringLiteral("文本文件 (*.txt)"));
        QCOMPARE(chosen.size(), std::size_t{2});
        QCOMPARE(QString::fromStdString(chosen[0].Raw()), folder.filePath(QStringLiteral("b.txt")));
        QCOMPARE(QString::fromStdString(chosen[1].Raw()), folder.filePath(QStringLiteral("一.txt")));

        // From now on it opens where the files were chosen, a cancelled dialog changing nothing.
        for (int opened = 0; opened < 2; ++opened) {
            AnswerNextModal([&](QWidget* shown) {
                startDirectory = qobject_cast<QFileDialog*>(shown)->directory().absolutePath();
                qobject_cast<QDialog*>(shown)->reject();
            });
            QVERIFY(services_->ChooseFilesToOpen(Cp936("请输入欲打开的文件：")).empty());
            QCOMPARE(startDirectory, QDir(folder.path()).absolutePath());
        }
    }

    // Under "所有文件 (*.*)" a name without a dot shows too; under the text files only those.
    void fileDialogsAllFilesShowNamesWithoutADot() {
        QTemporaryDir folder;
        for (const char* name : {"a.txt", "README"}) {
            QFile file(folder.filePath(QString::fromUtf8(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Lists the names the dialog shows in its current directory, sorted so the order of the
        // model's rows does not matter.
        const auto shown = [](QFileDialog* dialog) {
            QStringList names;
            auto* model = dialog->findChild<QFileSystemModel*>();
            const QModelIndex root = model->index(dialog->directory().absolutePath());
            for (int row = 0; row < model->rowCount(root); ++row) {
                const QModelIndex index = model->index(row, 0, root);
                // Names the filter turns away stay in the model, greyed out (disabled).
                if (model->flags(index) & Qt::ItemIsEnabled) names.append(model->fileName(index));
            }
            names.sort();
            return names;
        };
        QStringList textFiles, allFiles;
        AnswerNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->setDirectory(folder.path());
            // QTRY because the file system model fills its rows after the directory is set.
            QTRY_VERIFY((textFiles = shown(dialog)) == QStringList{QStringLiteral("a.txt")});
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            QVERIFY(types);
            // As a user picks it in the box.
            types->setCurrentIndex(1);
            emit types->activated(1);
            emit types->textActivated(types->itemText(1));
            QTRY_VERIFY((allFiles = shown(dialog)) == (QStringList{QStringLiteral("README"), QStringLiteral("a.txt")}));
            dialog->reject();
        });
        // The dialog was rejected, so nothing is chosen.
        QVERIFY(services_->ChooseFilesToOpen(Cp936("请输入欲打开的文件：")).empty());
        QCOMPARE(textFiles, QStringList{QStringLiteral("a.txt")});
        QCOMPARE(allFiles, (QStringList{QStringLiteral("README"), QStringLiteral("a.txt")}));
    }

    void folderBrowserTakesATypedPathAndGivesNothingOnCancel() {
        QTemporaryDir folder;
        // A subfolder with a Chinese name, to show the path comes back unchanged.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("输出")));
        const QString target = folder.filePath(QStringLiteral("输出"));
        QString title;
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        AnswerNextModal([&](QWidget* shown) {
            auto* dialog = qobject_cast<QFileDialog*>(shown);
            QVERIFY(dialog);
            title = dialog->windowTitle();
            mode = dialog->fileMode();
            // A full path typed into the name box picks that folder.
            TypeIntoFileDialog(dialog, target);
        });
        const seo::NativePath chosen = services_->ChooseFolder(Cp936("请选择路径"));
        QCOMPARE(title, QStringLiteral("请选择路径"));
        QCOMPARE(mode, QFileDialog::Directory);
        QCOMPARE(QString::fromStdString(chosen.Raw()), target);

        // From now on it starts at the folder chosen last, a cancelled browser changing nothing.
        for (int opened = 0; opened < 2; ++opened) {
            QString start;
            AnswerNextModal([&start](QWidget* shown) {
                start = qobject_cast<QFileDialog*>(shown)->directory().absolutePath();
                qobject_cast<QDialog*>(shown)->reject();
            });
            // A cancelled browser gives an empty path.
            QCOMPARE(services_->ChooseFolder(Cp936("请选择路径")), seo::NativePath());
            // Both opens start at the target, so the first cancel did not replace it.
            QCOMPARE(start, target);
        }
    }

    void dialogsSpeakChineseAndTheFolderDialogShowsItsInstruction() {
        // One dialog to open: its name for screenshots and failure messages, the service call that
        // opens it, the exact buttons in order, and labels that must each be among those shown.
        struct DialogCase {
            const char* name;
            std::function<void()> open;
            QStringList buttons;
            QStringList labels;
        };
        const DialogCase cases[] = {
            {"message", [this] { services_->ShowMessage(Cp936("保存目录不能为空")); }, {QStringLiteral("确定")},
             {QStringLiteral("保存目录不能为空")}},
            {"files", [this] { services_->ChooseFilesToOpen(Cp936("请输入欲打开的文件：")); },
             {QStringLiteral("打开(O)"), QStringLiteral("取消")},
             {QStringLiteral("查找范围："), QStringLiteral("文件名称(N)："), QStringLiteral("文件类型：")}},
            {"folder", [this] { services_->ChooseFolder(Cp936("请选择路径")); },
             {QStringLiteral("选择(C)"), QStringLiteral("取消")},
             {QStringLiteral("请选择路径"), QStringLiteral("查找范围："), QStringLiteral("目录："), QStringLiteral("文件类型：")}},
        };
        for (const DialogCase& c : cases) {
            DialogTexts texts;
            // Each dialog is read and then rejected, so the opening call returns.
            AnswerNextModal([&](QWidget* shown) {
                texts = ReadDialog(shown);
                qobject_cast<QDialog*>(shown)->reject();
            });
            c.open();
            // Screenshots are saved before any comparison, so a failing case still leaves its
            // picture.
            QVERIFY(texts.shot.save(ScreenshotFile(QStringLiteral("dialog-") + QLatin1String(c.name))));
            QCOMPARE(texts.buttons, c.buttons);
            for (const QString& label : c.labels) {
                // On failure, lists every label that was found, joined by '|'.
                QVERIFY2(texts.labels.contains(label), qPrintable(c.name + QStringLiteral(": ") + texts.labels.join(u'|')));
            }
            // The instruction stands inside the dialog itself: no window manager may draw its title.
            QCOMPARE(!texts.instruction.isEmpty(), c.name == std::string_view("folder"));
        }
    }

    void addressesGoToTheDesktopHandlerAsGiven() {
        // Recording dialogs write into this record, which the test reads after each call.
        RecordingDialogs::Record record;
        seo::QtWindowServices services(*window_, std::make_unique<RecordingDialogs>(record));
        services.OpenAddress("https://forum.test/forum-78-1.html");
        // The address reaches the dialogs exactly as given, as one URL.
        QCOMPARE(record.addresses, QList<QUrl>{QUrl(QStringLiteral("https://forum.test/forum-78-1.html"))});
        // The file dialog starts in the program's own directory.
        record.filesToAnswer = {QStringLiteral("/tmp/x.txt")};
        QCOMPARE(services.ChooseFilesToOpen("t"), std::vector<seo::NativePath>{seo::NativePath("/tmp/x.txt")});
        // The start directory is recorded as a plain string equal to the application directory.
        QCOMPARE(record.fileDirectories, QStringList{QCoreApplication::applicationDirPath()});
    }

    void threadsStartDetachedWithDeepStacks() {
        std::promise<std::size_t> stackSize;
        // The thread reads its own stack size and hands it back through the promise; the size
        // stays 0 if the query fails, which fails the check.
        QVERIFY(services_->StartThread([&stackSize] {
            pthread_attr_t attributes;
            std::size_t size = 0;
            if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
                pthread_attr_getstacksize(&attributes, &size);
                pthread_attr_destroy(&attributes);
            }
            stackSize.set_value(size);
        }));
        std::future<std::size_t> result = stackSize.get_future();
        // Bounded wait, so a thread that never runs fails the test instead of hanging it.
        QVERIFY(result.wait_for(std::chrono::seconds(30)) == std::future_status::ready);
        // At least the worker stack size the generation code asks for.
        QVERIFY(result.get() >= seo::kWorkerStackBytes);
    }

    void filesAreWrittenAndReadWhole() {
        QTemporaryDir folder;
        const seo::NativePath path((folder.path() + QStringLiteral("/结果.txt")).toStdString());
        // A NUL, two bytes above 0x7F and CR LF: they must come back byte for byte, with no text
        // conversion.
        const seo::Bytes bytes = {'a', 0, 0xB0, 0xA1, '\r', '\n'};
        QVERIFY(services_->WriteWholeFile(path, bytes));
        QCOMPARE(services_->ReadWholeFile(path), bytes);
        // A shorter write replaces the whole file; no tail of the longer content is left.
        QVERIFY(services_->WriteWholeFile(path, {'b'}));
        QCOMPARE(services_->ReadWholeFile(path), seo::Bytes{'b'});
        // A missing file reads as no bytes.
        QCOMPARE(services_->ReadWholeFile(seo::NativePath(path.Raw() + ".missing")), seo::Bytes());
    }

    void fatalErrorBoxHasTitleIconAndText() {
        // The box is built but never shown, so its fields can be read directly.
        std::unique_ptr<QMessageBox> box(seo::CreateFatalErrorBox(seo::IndexBelowOneError()));
        QCOMPARE(box->windowTitle(), QStringLiteral("错误"));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->text(), QStringLiteral("运行时出错!\n\n错误代码：4\n\n错误信息：数组成员引用下标必须大于等于1\n"));
        QCOMPARE(box->buttons().size(), 1);
    }

    void processStateStartsEmptyAndIsReleasedToEmpty() {
        seo::ProcessState& state = seo::TheProcessState();
        // Each call gives the same object.
        QCOMPARE(&state, &seo::TheProcessState());
        QVERIFY(state.SaveDirectory().Empty());
        QCOMPARE(state.ImportedFiles()->Count(), 0);
        state.SetSaveDirectory(seo::NativePath("/tmp/out"));
        state.SetImportedFiles(seo::NativePathArray({seo::NativePath("/tmp/a.txt")}));
        // A snapshot of the imported files, taken before the release.
        const auto held = state.ImportedFiles();
        // Releasing empties the shared state, yet the snapshot keeps its paths.
        seo::ReleaseProcessState();
        QVERIFY(state.SaveDirectory().Empty());
        QCOMPARE(state.ImportedFiles()->Count(), 0);
        // A worker's snapshot outlives the release.
        QCOMPARE(held->At(1), seo::NativePath("/tmp/a.txt"));
    }

private:
    std::unique_ptr<seo::MainWindow> window_;
    std::unique_ptr<seo::QtWindowServices> services_;
};

APP_TEST_SUITE("services", ServicesTest)

#include "services_test.moc"
