// The keyboard: Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp switch pages from anywhere in
// the window, round the ends; Tab reaches the tab strip, where the arrows switch pages; Enter
// on a focused button presses it; Ctrl+A selects all in every edit box.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include "app_tests.h"
#include "status_window.h"
#include "window/window_description.h"

namespace {

// One shortcut under test: `name` labels failure messages, `key` and `modifiers` are sent as they
// stand, and `step` is how far one press moves the page index (+1 forward, -1 back).
struct PageKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int step;
};

// Shift+Tab arrives in Qt as Key_Backtab, so that entry sends Key_Backtab with Shift held rather
// than Key_Tab.
const PageKey kPageKeys[] = {
    {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 1},
    {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1},
    {"Ctrl+PgDn", Qt::Key_PageDown, Qt::ControlModifier, 1},
    {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier, -1},
};

// Reads the selection from whichever of the three edit kinds `box` is; any other widget gives an
// empty string, so the Ctrl+A check then fails for any non-empty text.
QString SelectedText(QWidget* box) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) return line->selectedText();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) return plain->textCursor().selectedText();
    if (auto* rich = qobject_cast<QTextEdit*>(box)) return rich->textCursor().selectedText();
    return {};
}

// Plain text is set in both text-edit kinds, so the selection read back can equal exactly the
// string given.
void SetText(QWidget* box, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) line->setText(text);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) plain->setPlainText(text);
    if (auto* rich = qobject_cast<QTextEdit*>(box)) rich->setPlainText(text);
}

}  // namespace

class KeysTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function, so every test starts from a fresh window with page, focus
    // and the button record reset.
    void init() {
        bound_ = std::make_unique<BoundWindow>("127.0.0.1:9");
        // Key clicks are sent to the focus widget, which only has focus once the window is active.
        bound_->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(bound_->window.get()));
        tabs_ = FindControl<QTabWidget>(*bound_->window, control::kTabControl);
        QVERIFY(tabs_);
    }
    // Dropping the window here leaves `tabs_` dangling until the next init sets it again.
    void cleanup() { bound_.reset(); }

    // Pressed in the article box and on the tab strip alike, each key steps one page and wraps.
    void pageKeysSwitchPagesFromAnywhereRoundTheEnds() {
        auto* source = FindControl<QPlainTextEdit>(*bound_->window, control::kSourceBox);
        // The expected page count comes from the window description, so adding a page there
        // changes this loop without editing the test.
        const int pages = static_cast<int>(std::size(seo::window::kPageTitles));
        QCOMPARE(tabs_->count(), pages);
        for (const PageKey& key : kPageKeys) {
            tabs_->setCurrentIndex(0);
            source->setFocus();
            int expected = 0;
            // pages + 1 presses make at least one press cross an end: with 3 pages, stepping -1
            // goes 2, 1, 0, 2 and stepping +1 goes 1, 2, 0, 1.
            for (int press = 0; press < pages + 1; ++press) {
                // After the first press focus is on the tab strip, so later presses go to whatever
                // has focus now, covering both starting places.
                QTest::keyClick(QApplication::focusWidget(), key.key, key.modifiers);
                // Adding `pages` before the remainder keeps the result non-negative, because % on
                // a negative left side gives a negative value in C++.
                expected = (expected + key.step + pages) % pages;
                QVERIFY2(tabs_->currentIndex() == expected,
                         qPrintable(QStringLiteral("%1, press %2: page %3").arg(key.name).arg(press).arg(tabs_->currentIndex())));
                QVERIFY2(tabs_->tabBar()->hasFocus(), key.name);
            }
            // The shortcut must not have typed a tab character into the box it was first pressed
            // in.
            QVERIFY2(source->toPlainText().isEmpty(), key.name);
        }
    }

    void tabReachesTheTabStripWhereArrowsSwitchPages() {
        for (const auto& [key, modifiers] : {std::pair{Qt::Key_Tab, Qt::KeyboardModifiers()},
                                             std::pair{Qt::Key_Backtab, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
            tabs_->setCurrentIndex(0);
            FindControl<QPlainTextEdit>(*bound_->window, control::kSourceBox)->setFocus();
            bool reached = false;
            // The cap of 40 presses turns a focus chain that never reaches the tab strip into a
            // failure instead of an endless loop.
            for (int press = 0; press < 40 && !reached; ++press) {
                QTest::keyClick(QApplication::focusWidget(), key, modifiers);
                reached = tabs_->tabBar()->hasFocus();
            }
            QVERIFY2(reached, key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
            // The loop starts on page 0, so Right must give 1 and Left must return to 0; wrapping
            // is not checked here.
            QTest::keyClick(tabs_->tabBar(), Qt::Key_Right);
            QCOMPARE(tabs_->currentIndex(), 1);
            QTest::keyClick(tabs_->tabBar(), Qt::Key_Left);
            QCOMPARE(tabs_->currentIndex(), 0);
        }
    }

    // Enter and the keypad's Enter on a focused button press it, as Space does; Enter elsewhere
    // presses nothing.
    void enterOnAFocusedButtonPressesIt() {
        QPushButton* import = bound_->Button(control::kImportFilesButton);
        QPushButton* folder = bound_->Button(control::kChooseSaveDirButton);
        import->setFocus();
        QTest::keyClick(import, Qt::Key_Return);
        // Each press of the import button adds one entry to fileTitles, and each press of the
        // folder button adds one to folderInstructions, so the counts show how many presses took
        // effect.
        QCOMPARE(bound_->record.fileTitles.size(), 1);
        QTest::keyClick(import, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(bound_->record.fileTitles.size(), 2);
        folder->setFocus();
        QTest::keyClick(folder, Qt::Key_Return);
        QCOMPARE(bound_->record.folderInstructions.size(), 1);
        QTest::keyClick(folder, Qt::Key_Space);
        QCOMPARE(bound_->record.folderInstructions.size(), 2);
        auto* passes = FindControl<QLineEdit>(*bound_->window, control::kPassCountBox);
        passes->setFocus();
        // Enter in a line edit must not fall through to a button: both counts stay at 2 and focus
        // stays in the box.
        QTest::keyClick(passes, Qt::Key_Return);
        QCOMPARE(bound_->record.fileTitles.size(), 2);
        QCOMPARE(bound_->record.folderInstructions.size(), 2);
        QVERIFY(passes->hasFocus());
    }

    void ctrlASelectsAllInEveryEditBox() {
        int boxes = 0;
        for (const seo::window::ControlDescription& c : seo::window::Controls()) {
            if (c.kind != seo::window::ControlKind::SingleLineEdit && c.kind != seo::window::ControlKind::MultiLineEdit) {
                continue;
            }
            // Counted so the final check can tell that the filter matched more than one box.
            ++boxes;
            const QString name = seo::ControlName(c.name);
            auto* box = bound_->window->findChild<QWidget*>(name);
            QVERIFY2(box, qPrintable(name));
            // The box's page is shown first so that it is visible and can take focus.
            tabs_->setCurrentIndex(c.page);
            // The texts have a hyphen, spaces and CJK characters, so a selection that stops at a
            // word boundary would not equal the whole text.
            const QString text = c.kind == seo::window::ControlKind::SingleLineEdit ? QStringLiteral("12-34")
                                                                                   : QStringLiteral("甲乙 丙丁 abc");
            SetText(box, text);
            box->setFocus();
            // Setting text must not already select it; otherwise the Ctrl+A check would prove
            // nothing.
            QVERIFY2(SelectedText(box).isEmpty(), qPrintable(name));
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QVERIFY2(SelectedText(box) == text, qPrintable(name + ": " + SelectedText(box)));
        }
        QVERIFY(boxes > 1);
    }

private:
    std::unique_ptr<BoundWindow> bound_;
    // Owned by `bound_`'s window; only valid between init and cleanup.
    QTabWidget* tabs_ = nullptr;
};

APP_TEST_SUITE("keys", KeysTest)

#include "keys_test.moc"
