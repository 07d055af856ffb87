// The main window as the user meets it: every control in its place, the keys, the picture,
// the links page loading at start-up and the two link buttons.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTest>
#include <QWebEngineView>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/main_window.h"
#include "app/qt_window_services.h"
#include "app_tests.h"
#include "label_ink.h"
#include "local_page_server.h"
#include "recording_dialogs.h"
#include "settings.h"
#include "support/accessible_names.h"
#include "window/window_bindings.h"
#include "window/window_description.h"

using seo::MainWindow;

namespace {

using seo::window::ControlDescription;
using seo::window::ControlKind;

// Builds the QString from the view's pointer and explicit size, so the view need not end in a
// terminator and any bytes past an embedded terminator are kept.
QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
// The description's colours have no alpha, so the QColor made here is always opaque, and palette
// colours compared with it must be opaque to match.
QColor ToQColor(seo::window::Colour colour) { return QColor(colour.red, colour.green, colour.blue); }
// Rect holds left, top, width and height, which is the order of QRect's four-integer constructor,
// not of its two-corner one.
QRect ToQRect(seo::window::Rect rect) { return QRect(rect.left, rect.top, rect.width, rect.height); }
// Callers pass only names the description holds; the result of FindControl is dereferenced without
// a check.
const ControlDescription& Described(std::string_view name) { return *seo::window::FindControl(name); }

// The Qt class each kind of the description is drawn as.
const char* QtClassOf(const ControlDescription& c) {
    // Every kind returns inside the switch; the empty class name after it would make inherits()
    // fail the placement test.
    switch (c.kind) {
        case ControlKind::Label:
        case ControlKind::WrappedLabel:
        case ControlKind::Picture:
            return "QLabel";
        case ControlKind::SingleLineEdit:
            return "QLineEdit";
        case ControlKind::MultiLineEdit:
            // A multi-line box with a fixed line step or fitted lines is expected as a QTextEdit,
            // any other as a QPlainTextEdit. That is how the report and usage boxes end up as text
            // edits and the source and result boxes as plain edits, which
            // controlsBehaveAsTheirKindSays checks.
            return c.fixedLineStep || c.fitsLines ? "QTextEdit" : "QPlainTextEdit";
        case ControlKind::Button:
            return "QPushButton";
        case ControlKind::WebPane:
            return "QWebEngineView";
    }
    return "";
}

// The casts are tried in turn and the first match wins; a widget of none of these classes, such as
// the web view or the tab control, gives an empty string.
QString TextOf(QWidget* control) {
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* box = qobject_cast<QPlainTextEdit*>(control)) return box->toPlainText();
    if (auto* box = qobject_cast<QTextEdit*>(control)) return box->toPlainText();
    if (auto* box = qobject_cast<QLineEdit*>(control)) return box->text();
    if (auto* button = qobject_cast<QPushButton*>(control)) return button->text();
    return {};
}

// What a user could see change: the page shown and every text.
QStringList WindowSnapshot(MainWindow& window) {
    // The snapshot opens with the shown page's index, so a click that switches tabs counts as a
    // change, then holds one "name=text" entry per named widget in findChildren order; two
    // snapshots compare equal only if no named widget was added, removed or retexted.
    QStringList snapshot{QString::number(FindControl<QTabWidget>(window, control::kTabControl)->currentIndex())};
    for (QWidget* control : window.findChildren<QWidget*>()) {
        // Unnamed widgets are left out, so only controls the window itself named are compared.
        if (!control->objectName().isEmpty()) snapshot.append(control->objectName() + QLatin1Char('=') + TextOf(control));
    }
    return snapshot;
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    // Builds the one window and page server shared by all the slots below; later slots rely on the
    // state each earlier one leaves behind, such as page 0 being shown.
    void initTestCase() {
        // The served page's title "links" is what WaitForTheLinksPage waits for, and its dark
        // heading on a white body is what screenshotsOfEveryPage looks for in the view.
        server_ = std::make_unique<LocalPageServer>(
            QByteArray("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>links</title></head>"
                       "<body style=\"background:#fff\"><h2>友情链接</h2><p>本地测试页面</p></body></html>"));
        // A port of 0 means the server is not listening, and nothing below could load.
        QVERIFY(server_->Port() != 0);
        // Records, at the moment the links page is fetched, which tab was shown and whether the
        // links page was visible; a request before window_ is assigned is ignored.
        server_->OnRequest([this](const QString&) {
            if (!window_) return;
            tabIndexAtRequest_ = Tabs()->currentIndex();
            // Page index 2 is the links page.
            linksPageVisibleAtRequest_ = Tabs()->widget(2)->isVisible();
        });
        // The texts, title and addresses checked later are all derived from these settings.
        settings_ = {server_->Host().toStdString(), "forum.test", "800000001", "800000002"};
        window_ = std::make_unique<MainWindow>(settings_);
        // The web engine starts only once the window has been drawn.
        QVERIFY(!FindControl<QWebEngineView>(*window_, control::kLinksView));
        // Showing the window is what leads to the web view being made, so the lookup that failed
        // just above must now succeed.
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        // The view appears only after the window has been exposed and painted, which can take long
        // on a loaded machine; hence the 60-second limit.
        QTRY_VERIFY_WITH_TIMEOUT(FindControl<QWebEngineView>(*window_, control::kLinksView), 60000);
    }

    // The window is destroyed first, while the server its view may still be fetching from is
    // alive.
    void cleanupTestCase() {
        window_.reset();
        server_.reset();
    }

    void windowHasItsTitleSizeAndFrame() {
        QCOMPARE(window_->windowTitle(), Utf8(seo::window::WindowTitle(settings_)));
        QCOMPARE(window_->size(), QSize(seo::window::kClientSize.width, seo::window::kClientSize.height));
        // Equal minimum and maximum sizes pin the window to one size.
        QCOMPARE(window_->minimumSize(), window_->maximumSize());
        const Qt::WindowFlags flags = window_->windowFlags();
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QCOMPARE(window_->windowType(), Qt::Window);
        // The window's background is the application palette's button colour, not its window
        // colour.
        QCOMPARE(window_->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
        // Centred as a window of the outer size.
        const QRect area = window_->screen()->availableGeometry();
        // The expected corner centres the outer size, frame included, in the screen's available
        // area; for example an area of 1920 by 1040 at 0,0 and an outer size of 800 by 600 gives
        // 560,220.
        const QPoint expected(area.x() + (area.width() - seo::window::kOuterSize.width) / 2,
                              area.y() + (area.height() - seo::window::kOuterSize.height) / 2);
        // Up to 40 pixels of combined horizontal and vertical offset from that corner is accepted.
        QVERIFY2((window_->frameGeometry().topLeft() - expected).manhattanLength() <= 40,
                 qPrintable(QStringLiteral("window at %1,%2").arg(window_->frameGeometry().x()).arg(window_->frameGeometry().y())));
    }

    // Each of the three sizes must be listed by the icon itself, so none of them is made by
    // scaling another.
    void windowCarriesTheProgramIconAtEverySizeItShips() {
        const QIcon icon = window_->windowIcon();
        for (const int side : {32, 48, 256}) {
            QVERIFY2(icon.availableSizes().contains(QSize(side, side)), qPrintable(QString::number(side)));
            // Drawn, not empty: the decoded picture has opaque pixels.
            const QImage image = icon.pixmap(QSize(side, side)).toImage();
            // Only the centre pixel is tested; any alpha above zero counts as drawn.
            QVERIFY2(image.pixelColor(side / 2, side / 2).alpha() > 0, qPrintable(QString::number(side)));
        }
    }

    void tabControlFillsTheWindowWithThreePages() {
        QTabWidget* tabs = Tabs();
        // The tab control sits at the window's origin and covers the whole client area.
        QCOMPARE(tabs->geometry(), QRect(0, 0, seo::window::kClientSize.width, seo::window::kClientSize.height));
        // One tab per described title, each with that title in order.
        QCOMPARE(tabs->count(), static_cast<int>(std::size(seo::window::kPageTitles)));
        for (int page = 0; page < tabs->count(); ++page) {
            QCOMPARE(tabs->tabText(page), Utf8(seo::window::kPageTitles[page]));
        }
        QCOMPARE(tabs->tabPosition(), QTabWidget::North);
        QCOMPARE(tabs->tabBar()->font().pixelSize(), seo::window::kTabTitleFont.pixels);
        QCOMPARE(tabs->tabBar()->font().weight(), seo::window::kTabTitleFont.weight);
        // The first page is shown at start-up.
        QCOMPARE(tabs->currentIndex(), 0);
    }

    void everyControlIsInItsPlaceWithItsTextFontAndColours() {
        QTabWidget* tabs = Tabs();
        for (const ControlDescription& c : seo::window::Controls()) {
            // ControlName turns the description's name into the object name the window gave the
            // widget.
            const QString name = seo::ControlName(c.name);
            const QByteArray where = name.toUtf8();
            QWidget* control = window_->findChild<QWidget*>(name);
            QVERIFY2(control, where.constData());
            // inherits() also accepts subclasses, so a widget derived from the expected Qt class
            // passes.
            QVERIFY2(control->inherits(QtClassOf(c)), where.constData());
            // The control must belong to the page its description names.
            QVERIFY2(tabs->widget(c.page)->isAncestorOf(control), where.constData());
            // The place is measured from the tab control's corner, not from the control's parent,
            // so described places are in tab-control coordinates.
            const QRect onTabControl(control->mapTo(tabs, QPoint(0, 0)), control->size());
            QVERIFY2(onTabControl == ToQRect(c.place),
                     qPrintable(name + QStringLiteral(" at %1,%2 %3x%4")
                                           .arg(onTabControl.x())
                                           .arg(onTabControl.y())
                                           .arg(onTabControl.width())
                                           .arg(onTabControl.height())));
            // isHidden rather than isVisible: controls on pages not shown are not visible, yet
            // must not have been hidden.
            QVERIFY2(control->isEnabled() && !control->isHidden(), where.constData());
            // The links view shows its page; the contact line's size is fitted to its box
            // (singleLineLabelsShowTheirWholeText).
            if (c.kind == ControlKind::WebPane) continue;
            // The link view shows no text of its own, so it was skipped just above.
            QVERIFY2(TextOf(control) == Utf8(seo::window::InitialText(c, settings_)), where.constData());
            // Three font cases: fitted lines may shrink below the described size but keep its
            // weight; a control fitted to its box is not checked here; every other control has
            // exactly the described size and weight.
            if (c.fitsLines) {
                // Fitted to the box (usageTextShowsEveryLineWholeWithoutOverlap).
                QVERIFY2(control->font().pixelSize() <= c.font.pixels, where.constData());
                QVERIFY2(control->font().weight() == c.font.weight, where.constData());
            } else if (!c.fitsBox) {
                QVERIFY2(control->font().pixelSize() == c.font.pixels, where.constData());
                QVERIFY2(control->font().weight() == c.font.weight, where.constData());
            }
            // Edits paint their text in the Text role and labels in WindowText, so the role read
            // depends on the widget's class.
            const bool isEdit = qobject_cast<QPlainTextEdit*>(control) || qobject_cast<QTextEdit*>(control) ||
                                qobject_cast<QLineEdit*>(control);
            if (c.foreground) {
                const QColor shown = control->palette().color(isEdit ? QPalette::Text : QPalette::WindowText);
                QVERIFY2(shown == ToQColor(*c.foreground), where.constData());
            }
            if (c.background) {
                // The background is read from the Base role, the role edits fill their inside
                // with.
                QVERIFY2(control->palette().color(QPalette::Base) == ToQColor(*c.background), where.constData());
            }
        }
    }

    void controlsBehaveAsTheirKindSays() {
        for (std::string_view name : {control::kSourceBox, control::kResultBox}) {
            auto* box = FindControl<QPlainTextEdit>(*window_, name);
            // Lines wrap at the box's width, and the vertical scroll bar is always shown.
            QCOMPARE(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
            QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            QCOMPARE(box->frameShadow(), QFrame::Sunken);
            QVERIFY(!box->isReadOnly());
        }
        auto* report = FindControl<QTextEdit>(*window_, control::kReportBox);
        QCOMPARE(report->lineWrapMode(), QTextEdit::WidgetWidth);
        QCOMPARE(report->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(report->frameShadow(), QFrame::Sunken);
        // The report box stays editable and takes no rich text, so pasted markup arrives as plain
        // text.
        QVERIFY(!report->isReadOnly() && !report->acceptRichText());
        auto* usage = FindControl<QTextEdit>(*window_, control::kUsageBox);
        // The usage box has no scroll bars, so all of its text must fit, as
        // usageTextShowsEveryLineWholeWithoutOverlap checks.
        QCOMPARE(usage->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(usage->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(!usage->isReadOnly() && !usage->acceptRichText());
        auto* passes = FindControl<QLineEdit>(*window_, control::kPassCountBox);
        // The pass count box allows well over a million characters, far above QLineEdit's default
        // limit of 32767.
        QVERIFY(passes->maxLength() > 1'000'000);
        auto* status = FindControl<QLabel>(*window_, control::kStatusLabel);
        QCOMPARE(status->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
        auto* description = FindControl<QLabel>(*window_, control::kDescriptionLabel);
        QVERIFY(description->wordWrap());
        QCOMPARE(description->alignment(), Qt::AlignLeft | Qt::AlignTop);
        // An ampersand is shown as it is, not taken as a mnemonic or markup.
        auto* plain = FindControl<QLabel>(*window_, control::kSiteNoteLabel);
        // A plain-text label draws an ampersand or angle bracket as it is.
        QCOMPARE(plain->textFormat(), Qt::PlainText);
        for (std::string_view name : {control::kGenerateButton, control::kImportFilesButton, control::kBatchProcessButton,
                                      control::kChooseSaveDirButton, control::kVisitSiteButton,
                                      control::kMoreSoftwareButton}) {
            QVERIFY(window_->Button(name));
            // None of the six buttons carries an icon.
            QVERIFY(window_->Button(name)->icon().isNull());
        }
    }

    void usageTextShowsEveryLineWholeWithoutOverlap() {
        auto* usage = FindControl<QTextEdit>(*window_, control::kUsageBox);
        const ControlDescription& described = Described(control::kUsageBox);
        QCOMPARE(usage->font().weight(), described.font.weight);
        QCOMPARE(usage->palette().color(QPalette::Text), ToQColor(*described.foreground));
        // Legible: no smaller than the window's own text.
        QVERIFY2(usage->font().pixelSize() >= seo::window::kDefaultFont.pixels &&
                     usage->font().pixelSize() <= described.font.pixels,
                 qPrintable(QString::number(usage->font().pixelSize())));
        // Its page shown, as the user sees it: the box lays its lines out.
        Tabs()->setCurrentIndex(1);
        // A page not yet shown has not laid out its text; the wait lasts until the last block has
        // lines.
        QTRY_VERIFY(usage->document()->lastBlock().layout()->lineCount() > 0);
        // With scroll bars off, the whole document must fit the viewport's height.
        QVERIFY2(usage->document()->size().height() <= usage->viewport()->height(),
                 qPrintable(QString::number(usage->document()->size().height())));
        // The lines as laid out in the box: each one the face's own line apart from the next,
        // and the last one ends inside the box.
        const qreal faceLine = QFontMetricsF(usage->font()).height();
        // Starting at 0, the first line may not begin above the top of the box.
        qreal previousBottom = 0;
        int lines = 0;
        for (QTextBlock block = usage->document()->begin(); block.isValid(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            // Line rectangles are relative to their block, so each is moved by the block's place
            // in the document.
            const QPointF origin = usage->document()->documentLayout()->blockBoundingRect(block).topLeft();
            for (int index = 0; index < layout->lineCount(); ++index) {
                const QTextLine line = layout->lineAt(index);
                const QRectF rect = line.rect().translated(origin);
                const QString where = QStringLiteral("line %1 at %2 (%3 high)").arg(lines).arg(rect.top()).arg(rect.height());
                // Each line is at least the font's own line height, and starts no higher than the
                // previous line's bottom; half a pixel of slack allows for fractional metrics.
                QVERIFY2(rect.height() >= faceLine - 0.5, qPrintable(where));
                QVERIFY2(rect.top() >= previousBottom - 0.5, qPrintable(where));
                // Document and viewport coordinates agree here only because the text fits and
                // nothing scrolls.
                QVERIFY2(rect.bottom() <= usage->viewport()->height(), qPrintable(where));
                previousBottom = rect.bottom();
                ++lines;
            }
        }
        // The usage text is seven paragraphs; any of them may wrap, so there are at least seven
        // lines.
        QCOMPARE(usage->document()->blockCount(), 7);
        QVERIFY2(lines >= 7, qPrintable(QString::number(lines)));
        QVERIFY(GrabWindow().save(ScreenshotFile(QStringLiteral("usage-text"))));
        // Page 0 is shown again, as later slots expect.
        Tabs()->setCurrentIndex(0);
    }

    void reportLinesFitTheirBox() {
        // Lines typed into the report box keep the same step as lines set by the program.
        auto* report = FindControl<QTextEdit>(*window_, control::kReportBox);
        // The box needs the focus for the simulated keys to reach it.
        report->setFocus();
        QTest::keyClicks(report, QStringLiteral("98%"));
        QTest::keyClick(report, Qt::Key_Return);
        QTest::keyClicks(report, QStringLiteral("2%"));
        // Return starts a new paragraph, which toPlainText gives back as a newline.
        QCOMPARE(report->toPlainText(), QStringLiteral("98%\n2%"));
        QVERIFY2(report->document()->size().height() <= report->viewport()->height(),
                 qPrintable(QString::number(report->document()->size().height())));
        // Emptied, so later slots see the report box as the window set it.
        report->clear();
    }

    void singleLineLabelsShowTheirWholeText() {
        auto* status = FindControl<QLabel>(*window_, control::kStatusLabel);
        // A long status text, so the status label is checked with a message of working length and
        // not empty.
        status->setText(QStringLiteral("内容正在处理，请稍后！"));
        int checked = 0;
        for (QLabel* label : window_->findChildren<QLabel*>()) {
            // Unnamed, word-wrapped and empty labels are skipped; an empty label has no ink to
            // measure.
            if (label->objectName().isEmpty() || label->wordWrap() || label->text().isEmpty()) continue;
            const QRect ink = InkOfLabelText(*label);
            QVERIFY2(!ink.isEmpty(), qPrintable(label->objectName()));
            // All the text's ink must lie within the label's own rectangle, so no glyph is
            // clipped.
            QVERIFY2(QRect(QPoint(0, 0), label->size()).contains(ink),
                     qPrintable(label->objectName() + QStringLiteral(" (%1 px %2) draws %3,%4 %5x%6 in %7x%8")
                                                         .arg(label->font().pixelSize())
                                                         .arg(label->font().family())
                                                         .arg(ink.x())
                                                         .arg(ink.y())
                                                         .arg(ink.width())
                                                         .arg(ink.height())
                                                         .arg(label->width())
                                                         .arg(label->height())));
            ++checked;
        }
        // The status text is removed again so other slots see the initial empty status.
        status->clear();
        const auto oneLine = [](const ControlDescription& c) { return c.kind == ControlKind::Label; };
        // For the counts to match, every one-line label in the description must have text and no
        // wrap, and every wrapped label and picture must have been skipped by the filter above.
        QCOMPARE(checked, static_cast<int>(std::ranges::count_if(seo::window::Controls(), oneLine)));
        // The contact line keeps its weight and is no larger than its described height.
        auto* contact = FindControl<QLabel>(*window_, control::kContactLabel);
        const seo::window::Font described = Described(control::kContactLabel).font;
        QCOMPARE(contact->font().weight(), described.weight);
        // The contact line's size is fitted: above the default size and at most the described one.
        QVERIFY2(contact->font().pixelSize() > seo::window::kDefaultFont.pixels &&
                     contact->font().pixelSize() <= described.pixels,
                 qPrintable(QString::number(contact->font().pixelSize())));
    }

    void tabTitlesAndControlsKeepToTheirOwnPlaces() {
        QTabWidget* tabs = Tabs();
        QTabBar* bar = tabs->tabBar();
        const QRect barOnTabs(bar->mapTo(tabs, QPoint(0, 0)), bar->size());
        for (int index = 0; index < tabs->count(); ++index) {
            // The title drawn as the tab draws it, centred, but not clipped by the tab.
            const QRect tab = bar->tabRect(index);
            // The 64-pixel margin keeps ink that spills past the bar on the canvas, where it shows
            // up outside the tab rectangle instead of being lost.
            const int margin = 64;
            QImage canvas(bar->size() + QSize(2 * margin, 2 * margin), QImage::Format_RGB32);
            canvas.fill(Qt::white);
            {
                QPainter painter(&canvas);
                painter.setFont(bar->font());
                painter.setPen(Qt::black);
                // TextDontClip lets the title draw beyond the tab rectangle, so a title too big
                // for its tab is caught by the containment test.
                painter.drawText(tab.translated(margin, margin), Qt::AlignCenter | Qt::TextDontClip, tabs->tabText(index));
            }
            // Shifting by the margin brings the ink back into the tab bar's coordinates.
            const QRect ink = InkOf(canvas).translated(-margin, -margin);
            QVERIFY2(tab.contains(ink), qPrintable(tabs->tabText(index) + QStringLiteral(" draws %1..%2 in tab %3..%4")
                                                                          .arg(ink.top())
                                                                          .arg(ink.bottom())
                                                                          .arg(tab.top())
                                                                          .arg(tab.bottom())));
        }
        // Every control lies inside the part of its page that shows, below the tab bar.
        // (The stack of pages: a page not yet shown has not been given its size.)
        QWidget* pages = tabs->currentWidget()->parentWidget();
        // The parent of the current page is the stack holding every page, and all pages share its
        // rectangle.
        const QRect pageOnTabs(pages->mapTo(tabs, QPoint(0, 0)), pages->size());
        for (const ControlDescription& c : seo::window::Controls()) {
            QVERIFY2(pageOnTabs.top() > barOnTabs.bottom(), qPrintable(QString::number(pageOnTabs.top())));
            // Each control's described place, in tab-control coordinates, must lie inside the
            // stack, below the bar.
            QVERIFY2(pageOnTabs.contains(ToQRect(c.place)),
                     qPrintable(seo::ControlName(c.name) + QStringLiteral(" outside the page from y %1").arg(pageOnTabs.top())));
        }
    }

    void passCountDigitsSitInTheMiddleOfTheirBox() {
        auto* passes = FindControl<QLineEdit>(*window_, control::kPassCountBox);
        const QString before = passes->text();
        for (const QString& digits : {QStringLiteral("1"), QStringLiteral("1234567890")}) {
            passes->setText(digits);
            // Deselected, so no selection highlight adds dark pixels.
            passes->deselect();
            // Only the text is that dark; without the focus no caret is drawn.
            window_->setFocus();
            // Moving the focus to the window leaves no caret in the box, so only the digits can be
            // dark enough to count as ink.
            const QImage shot = passes->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRect ink = InkOf(shot, 80);
            QVERIFY2(!ink.isEmpty(), qPrintable(digits));
            const int above = ink.top();
            // Rows below the ink, counted from the last row; for example a 30-row box with ink in
            // rows 10 to 18 has 10 above and 11 below.
            const int below = shot.height() - 1 - ink.bottom();
            // A difference of one row allows for an odd remainder; the example above passes.
            QVERIFY2(std::abs(above - below) <= 1, qPrintable(digits + QStringLiteral(": %1 px above, %2 below").arg(above).arg(below)));
        }
        // The box's earlier text is put back.
        passes->setText(before);
    }

    void passCountBoxTakesTypedDigitsAndMinusButAnyPaste() {
        auto* passes = FindControl<QLineEdit>(*window_, control::kPassCountBox);
        passes->setFocus();
        passes->clear();
        // Letters and spaces typed one by one are all refused.
        QTest::keyClicks(passes, QStringLiteral("abc xyz"));
        QCOMPARE(passes->text(), QString());
        QTest::keyClicks(passes, QStringLiteral("1a2"));
        // Digits are kept while the letter between them is dropped.
        QCOMPARE(passes->text(), QStringLiteral("12"));
        passes->clear();
        QTest::keyClicks(passes, QStringLiteral("-3"));
        QCOMPARE(passes->text(), QStringLiteral("-3"));
        QTest::keyClick(passes, Qt::Key_Backspace);
        // A lone minus sign is accepted, so the filter accepts partial input.
        QCOMPARE(passes->text(), QStringLiteral("-"));
        passes->clear();
        QApplication::clipboard()->setText(QStringLiteral("abc"));
        QTest::keyClick(passes, Qt::Key_V, Qt::ControlModifier);
        // Pasting bypasses the filter: pasted letters stay in the box.
        QCOMPARE(passes->text(), QStringLiteral("abc"));
        // Leaves 1 as the pass count for any later slot.
        passes->setText(QStringLiteral("1"));
    }

    void enterInAMultiLineBoxMakesANewLineAndKeepsTheFocus() {
        // Only an active window reports a focus widget, so the comparisons below need it active.
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        auto* source = FindControl<QPlainTextEdit>(*window_, control::kSourceBox);
        source->setFocus();
        QCOMPARE(QApplication::focusWidget(), source);
        QTest::keyClicks(source, QStringLiteral("ab"));
        QTest::keyClick(source, Qt::Key_Return);
        QTest::keyClicks(source, QStringLiteral("cd"));
        QCOMPARE(source->toPlainText(), QStringLiteral("ab\ncd"));
        // Return inside the source box adds a line and does not move the focus on.
        QCOMPARE(QApplication::focusWidget(), source);
        auto* passes = FindControl<QLineEdit>(*window_, control::kPassCountBox);
        passes->setFocus();
        QTest::keyClick(passes, Qt::Key_Return);
        // Return in the single-line box neither moves the focus nor triggers a button that takes
        // it.
        QCOMPARE(QApplication::focusWidget(), passes);
        source->clear();
    }

    void tabAndShiftTabMoveTheFocusOutOfEveryBox() {
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        struct BoxCase {
            std::string_view name;
            int page;
        };
        const BoxCase boxes[] = {{control::kSourceBox, 0}, {control::kResultBox, 0}, {control::kPassCountBox, 0},
                                 {control::kReportBox, 0}, {control::kUsageBox, 1}};
        for (const BoxCase& c : boxes) {
            for (const auto& [key, modifiers] : {std::pair{Qt::Key_Tab, Qt::KeyboardModifiers()},
                                                 std::pair{Qt::Key_Backtab, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
                const QString where = seo::ControlName(c.name) + QLatin1String(key == Qt::Key_Tab ? " Tab" : " Shift+Tab");
                // The page is switched first, so the usage box on page 1 is visible and can take
                // the focus.
                Tabs()->setCurrentIndex(c.page);
                QWidget* box = window_->findChild<QWidget*>(seo::ControlName(c.name));
                QVERIFY2(box, qPrintable(where));
                const QString before = TextOf(box);
                box->setFocus();
                // Focus changes arrive through events, so the comparison is retried until they
                // have been handled.
                QTRY_COMPARE(QApplication::focusWidget(), box);
                // The key goes to whatever holds the focus, as it would from the keyboard.
                QTest::keyClick(QApplication::focusWidget(), key, modifiers);
                QVERIFY2(QApplication::focusWidget() != box, qPrintable(where));
                // The text must be unchanged, so the key was not typed into the box as a tab
                // character.
                QVERIFY2(TextOf(box) == before, qPrintable(where));
            }
        }
        Tabs()->setCurrentIndex(0);
    }

    void linksPageIsRequestedAtStartUpBeforeItsPageIsOpened() {
        const QUrl address(Utf8(seo::window::LinksPageAddress(settings_)));
        // The request was seen by the server, and its time-of-request state was recorded by the
        // callback set in initTestCase.
        QTRY_VERIFY_WITH_TIMEOUT(server_->Paths().contains(address.path()), 60000);
        QCOMPARE(tabIndexAtRequest_, 0);
        // Page 0 was shown and the links page hidden, so the page was fetched at start-up and not
        // when opened.
        QVERIFY(!linksPageVisibleAtRequest_);
        auto* view = FindControl<QWebEngineView>(*window_, control::kLinksView);
        WaitForTheLinksPage();
        QCOMPARE(view->url(), address);
        QCOMPARE(view->zoomFactor(), 1.0);
        // The colour around the view is read from its parent's palette.
        QCOMPARE(view->parentWidget()->palette().color(QPalette::Window),
                 ToQColor(*Described(control::kLinksView).background));
    }

    void usagePictureShowsItsTopRowsAndBackgroundAtTheRight() {
        auto* picture = FindControl<QLabel>(*window_, control::kUsagePicture);
        // The pixmap itself is 700 by 594, whatever part of it the label shows.
        QCOMPARE(picture->pixmap().size(), QSize(700, 594));
        Tabs()->setCurrentIndex(1);
        const QImage shot = GrabWindow();
        Tabs()->setCurrentIndex(0);
        const QPoint corner = picture->mapTo(window_.get(), QPoint(0, 0));
        const QColor background = window_->palette().color(QPalette::Window);
        const seo::window::Rect box = Described(control::kUsagePicture).place;
        int differing = 0;
        for (int y = 0; y < box.height; y += 13) {
            // Sampling every 13th row and 25th column of the picture's part; more than 100 samples
            // differing from the background show that a picture is drawn.
            for (int x = 0; x < 700; x += 25) differing += shot.pixelColor(corner + QPoint(x, y)) != background;
        }
        QVERIFY2(differing > 100, qPrintable(QString::number(differing)));
        // The label is wider than the pixmap, so there is a strip to its right.
        QVERIFY(box.width > 700);
        for (int y = 0; y < box.height; ++y) {
            for (int x = 700; x < box.width; ++x) {
                // Every pixel of that strip is background, so the picture is neither stretched nor
                // moved sideways.
                QVERIFY2(shot.pixelColor(corner + QPoint(x, y)) == background,
                         qPrintable(QStringLiteral("strip pixel %1,%2").arg(x).arg(y)));
            }
        }
    }

    // The box's bottom row runs along a line of the picture's table (the table's inside spans
    // columns 17 to 682): what shows is whole, no row of text cut through.
    void usagePictureEndsOnALineOfItsTable() {
        auto* picture = FindControl<QLabel>(*window_, control::kUsagePicture);
        Tabs()->setCurrentIndex(1);
        const QImage shot = GrabWindow();
        Tabs()->setCurrentIndex(0);
        const QPoint corner = picture->mapTo(window_.get(), QPoint(0, 0));
        // The last row of the label, not of the pixmap, is the one that shows last.
        const int last = Described(control::kUsagePicture).place.height - 1;
        // Each channel's lowest value starts at 255 and its highest at 0, so the first pixel sets
        // both.
        int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
        // Columns 17 to 682 inclusive, the inside of the table.
        for (int x = 17; x < 683; ++x) {
            const QColor c = shot.pixelColor(corner + QPoint(x, last));
            const int channels[3] = {c.red(), c.green(), c.blue()};
            for (int i = 0; i < 3; ++i) {
                low[i] = std::min(low[i], channels[i]);
                high[i] = std::max(high[i], channels[i]);
            }
        }
        // A spread of at most 32 per channel means the row is one colour along its length, a table
        // line rather than text cut through.
        for (int i = 0; i < 3; ++i) QVERIFY2(high[i] - low[i] <= 32, qPrintable(QStringLiteral("channel %1: %2..%3").arg(i).arg(low[i]).arg(high[i])));
    }

    void linkButtonsOpenTheSiteAndTheForumAndChangeNothing() {
        RecordingDialogs::Record record;
        // A window of its own, bound like the program's, whose dialogs record the addresses they
        // are asked to open.
        MainWindow window(settings_);
        seo::QtWindowServices ownServices(window, std::make_unique<RecordingDialogs>(record));
        seo::ProcessState state;
        seo::BindWindow(window, ownServices, state);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Taken after showing, so the comparison below sees only what the clicks changed.
        const QStringList before = WindowSnapshot(window);
        QTest::mouseClick(window.Button(control::kVisitSiteButton), Qt::LeftButton);
        QCOMPARE(record.addresses, QList<QUrl>{QUrl(Utf8(seo::window::SiteAddress(settings_)))});
        QTest::mouseClick(window.Button(control::kMoreSoftwareButton), Qt::LeftButton);
        QCOMPARE(record.addresses.size(), 2);
        // The second button's address is built from the forum host in the settings.
        QCOMPARE(record.addresses[1], QUrl(QStringLiteral("https://forum.test/forum-78-1.html")));
        QCOMPARE(WindowSnapshot(window), before);
        // The clicks led to no message, file or folder dialog.
        QVERIFY(record.messages.isEmpty() && record.fileTitles.isEmpty() && record.folderInstructions.isEmpty());
    }

    // What a screen reader is told each control is called.
    void everyControlHasItsAccessibleName() {
        // Each entry pairs a control's name with the accessible name it must report.
        for (const auto& expected : seo::testing::kAccessibleNames) {
            const QString control = Utf8(expected.control);
            QWidget* widget = FindControl<QWidget>(*window_, expected.control);
            QVERIFY2(widget, qPrintable(control));
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            QVERIFY2(accessible, qPrintable(control));
            // The web view's own interface belongs to the web engine: its name is the widget's.
            const QString name = Described(expected.control).kind == ControlKind::WebPane
                                     ? widget->accessibleName()
                                     : accessible->text(QAccessible::Name);
            // Compared against the table's name, converted from UTF-8.
            QVERIFY2(name == Utf8(expected.name), qPrintable(control + QStringLiteral(": ") + name));
        }
    }

    void compiledSettingsAreTheBuildsOwnInTheirPlaces() {
        // The settings built into the program must be the ones the build defines, each in its own
        // field.
        const seo::WindowSettings compiled = seo::CompiledWindowSettings();
        QCOMPARE(compiled.serviceHost, std::string(SEO_CONTENT_SERVICE_HOST));
        QCOMPARE(compiled.forumHost, std::string(SEO_FORUM_HOST));
        QCOMPARE(compiled.linksContactNumber, std::string(SEO_LINKS_CONTACT_NUMBER));
        QCOMPARE(compiled.supportContactNumber, std::string(SEO_SUPPORT_CONTACT_NUMBER));
    }

    void scriptErrorsOfTheLinksPageAreShown() {
        LocalPageServer broken(QByteArray("<html><body><script>notDefinedAnywhere();</script></body></html>"));
        // No services are bound here, so the error box comes from the window itself.
        MainWindow window({broken.Host().toStdString(), "forum.test", "1", "2"});
        window.show();
        QMessageBox* box = nullptr;
        // The box is looked up by object name and kept once found.
        QTRY_VERIFY_WITH_TIMEOUT((box = window.findChild<QMessageBox*>(QStringLiteral("scriptErrorBox"))), 60000);
        const QString origin = QStringLiteral("http://") + broken.Host();
        // The title names the page's origin.
        QCOMPARE(box->windowTitle(), QStringLiteral("网页脚本错误 - ") + origin);
        QVERIFY2(box->text().contains(QStringLiteral("notDefinedAnywhere")), qPrintable(box->text()));
        QVERIFY2(box->text().startsWith(QStringLiteral("网页 ") + origin), qPrintable(box->text()));
        // A box that is not modal does not block input to the window.
        QVERIFY(!box->isModal());
        box->close();
    }

    // Besides the error and alert boxes, confirm and prompt are called; the title becomes "after"
    // only if confirm returned false and prompt returned null.
    void thePageCannotSpeakInTheProgramsName() {
        // A page that fakes an engine error message and alerts, each with words meant to
        // look like the program's own: every box names the page, and it asks nothing.
        LocalPageServer hostile(QByteArray(
            "<html><head><title>before</title></head><body><script>"
            "console.error('Uncaught \\u60a8\\u7684\\u8d26\\u6237\\u5df2\\u8fc7\\u671f');"
            "alert('\\u60a8\\u7684\\u8d26\\u6237\\u5df2\\u8fc7\\u671f');"
            "var asked = confirm('ok?') || prompt('password') !== null;"
            "document.title = asked ? 'asked' : 'after';"
            "</script></body></html>"));
        MainWindow window({hostile.Host().toStdString(), "forum.test", "1", "2"});
        window.show();
        QWebEngineView* view = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((view = FindControl<QWebEngineView>(window, control::kLinksView)), 60000);
        // The "after" title shows that the script ran to its end and was asked nothing.
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("after"), 60000);
        const QString origin = QStringLiteral("http://") + hostile.Host();
        for (const char* name : {"scriptErrorBox", "pageAlertBox"}) {
            auto* box = window.findChild<QMessageBox*>(QLatin1String(name));
            QVERIFY2(box, name);
            // Each box's title and opening words name the page's origin, and the page's own text
            // comes only after them.
            QVERIFY2(box->windowTitle().contains(origin), qPrintable(box->windowTitle()));
            QVERIFY2(box->text().startsWith(QStringLiteral("网页 ") + origin), qPrintable(box->text()));
            // The page's escaped characters must reach the box as text.
            QVERIFY2(box->text().contains(QStringLiteral("您的账户已过期")), qPrintable(box->text()));
            box->close();
        }
    }

    // The error box must keep the script error's text after a later console.error() from the same
    // page.
    void consoleErrorsOfTheLinksPageAreNotScriptErrors() {
        // The page's own console.error() after a real error must leave the box as the error left
        // it; the title it sets afterwards tells that its console message has come and gone.
        LocalPageServer noisy(QByteArray("<html><head><title>before</title></head><body>"
                                         "<script>notDefinedAnywhere();</script>"
                                         "<script>console.error('own message'); document.title = 'after';</script>"
                                         "</body></html>"));
        MainWindow window({noisy.Host().toStdString(), "forum.test", "1", "2"});
        window.show();
        QWebEngineView* view = nullptr;  // made after the window's first paint
        QTRY_VERIFY_WITH_TIMEOUT((view = FindControl<QWebEngineView>(window, control::kLinksView)), 60000);
        // The second script sets the title after its console call, so by then any console message
        // has been handled.
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("after"), 60000);
        auto* box = window.findChild<QMessageBox*>(QStringLiteral("scriptErrorBox"));
        QVERIFY(box);
        QVERIFY2(box->text().contains(QStringLiteral("notDefinedAnywhere")), qPrintable(box->text()));
        // The page's own console text did not reach the error box.
        QVERIFY2(!box->text().contains(QStringLiteral("own message")), qPrintable(box->text()));
        box->close();
    }

    void screenshotsOfEveryPage() {
        WaitForTheLinksPage();
        const QString files[] = {ScreenshotFile(QStringLiteral("generation")), ScreenshotFile(QStringLiteral("usage")),
                                 ScreenshotFile(QStringLiteral("links"))};
        auto* view = FindControl<QWebEngineView>(*window_, control::kLinksView);
        for (int page = 0; page < 3; ++page) {
            Tabs()->setCurrentIndex(page);
            QImage shot = GrabWindow();
            // The links page is index 2.
            if (page == 2) {
                // The web view paints in its own time once shown: wait until its frame holds the
                // page's dark heading.
                const QRect area(view->mapTo(window_.get(), QPoint(0, 0)), view->size());
                // Each try grabs the window anew, so the image saved is the one that held the dark
                // heading.
                QTRY_VERIFY_WITH_TIMEOUT(HasDarkPixels((shot = GrabWindow()).copy(area)), 60000);
            }
            QVERIFY(!shot.isNull());
            QVERIFY(shot.save(files[page]));
        }
        // Page 0 is shown again, as at start-up.
        Tabs()->setCurrentIndex(0);
    }

private:
    // Looked up anew on each call.
    QTabWidget* Tabs() const { return FindControl<QTabWidget>(*window_, control::kTabControl); }

    // The page's own title shows once it has loaded; a failed load shows its address instead.
    void WaitForTheLinksPage() {
        // The view exists only after the window's first paint, which initTestCase waited for.
        auto* view = FindControl<QWebEngineView>(*window_, control::kLinksView);
        QVERIFY(view);
        // The served page is titled "links"; any other title after the wait, such as an address,
        // means the load did not succeed.
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("links"), 60000);
    }

    // The window's widgets rendered now, whatever the screen shows yet.
    QImage GrabWindow() { return window_->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Tests every second pixel in each direction; a lightness below 64 counts as dark.
    static bool HasDarkPixels(const QImage& image) {
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < image.width(); x += 2) {
                if (image.pixelColor(x, y).lightness() < 64) return true;
            }
        }
        return false;
    }

    std::unique_ptr<LocalPageServer> server_;
    seo::WindowSettings settings_;
    std::unique_ptr<MainWindow> window_;
    // Both start at values the later checks reject, so they pass only once the server's callback
    // has recorded a real request.
    int tabIndexAtRequest_ = -1;
    bool linksPageVisibleAtRequest_ = true;
};

// Registers the suite under the name "window".
APP_TEST_SUITE("window", WindowTest)

#include "window_test.moc"
