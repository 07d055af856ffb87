#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QQuickWidget>
#include <QScreen>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/control_name.h"
#include "app/fitted_font.h"
#include "app/fitted_text_box.h"
#include "app/fixed_line_widgets.h"
#include "app/links_view_library.h"
#include "app/qt_text.h"
#include "app/status_label.h"
#include "app/usage_picture.h"
#include "app/window_icon.h"
#include "window/window_placement.h"

namespace seo {
namespace {

using window::ControlDescription;
using window::ControlKind;

// The tabs' titles are drawn at 21 pixels; a tab no taller than the text keeps the page's top
// rows free for the controls placed just below the tabs. A CJK face's lines are half as tall
// again as its characters, so the tabs also end above the topmost control.
class CompactTabBar final : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int index) const override {
        QSize size = QTabBar::tabSizeHint(index);
        size.setHeight(std::min({size.height(), fontMetrics().height() + 6, window::TopmostControl() - 1}));
        return size;
    }
};

class TabControl final : public QTabWidget {
public:
    explicit TabControl(QWidget* parent) : QTabWidget(parent) { setTabBar(new CompactTabBar(this)); }
};

// Of the characters typed, only digits and "-" reach the box; control keys and pasted text pass.
class TypedDigitsOnly final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        for (const QChar c : key->text()) {
            if (c.isPrint() && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('-')) {
                return true;
            }
        }
        return false;
    }
};

// Enter on a focused button presses it, as Space does; a held key presses it once.
class PressOnEnter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button) return false;
        if (!key->isAutoRepeat() && button->isEnabled()) button->click();
        return true;
    }
};

// A single-line box centres its font's line, not the digits on it; a CJK face's line reaches
// far below its digits, which would sit low. Margins move the line so the digits are centred.
void CentreDigitsVertically(QLineEdit* box) {
    const QFontMetricsF metrics(box->font());
    const QRectF digits = metrics.tightBoundingRect(QStringLiteral("0123456789"));
    // How far the digits' middle lies below the line's middle.
    const qreal low = (metrics.ascent() - metrics.descent() + digits.top() + digits.bottom()) / 2;
    const int margin = qRound(2 * std::abs(low));
    box->setTextMargins(0, low < 0 ? margin : 0, 0, low > 0 ? margin : 0);
}

QFont PixelFont(const QFont& base, window::Font font) {
    QFont pixels = base;
    pixels.setPixelSize(font.pixels);
    pixels.setWeight(static_cast<QFont::Weight>(font.weight));
    return pixels;
}

QColor ToQColor(window::Colour colour) { return QColor(colour.red, colour.green, colour.blue); }

QRect ToQRect(window::Rect rect) { return QRect(rect.left, rect.top, rect.width, rect.height); }

// The described colours: the text as `foregroundRole`, the ground as `backgroundRole`.
void SetColours(QWidget* control, const ControlDescription& description, QPalette::ColorRole foregroundRole,
                QPalette::ColorRole backgroundRole = QPalette::Base) {
    if (!description.foreground && !description.background) return;
    QPalette palette = control->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (description.foreground) palette.setColor(group, foregroundRole, ToQColor(*description.foreground));
        if (description.background) palette.setColor(group, backgroundRole, ToQColor(*description.background));
    }
    control->setPalette(palette);
}

Qt::Alignment OneLineAlignment(const ControlDescription& description) {
    return (description.alignment == window::Alignment::Centred ? Qt::AlignHCenter : Qt::AlignLeft) |
           Qt::AlignVCenter;
}

template <typename Box>
void MakeMultiLineBox(Box* box, const ControlDescription& description) {
    box->setLineWrapMode(Box::WidgetWidth);
    box->setVerticalScrollBarPolicy(description.verticalScrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Boxes claim only Enter for themselves: Tab and Shift+Tab move the focus.
    box->setTabChangesFocus(true);
}

}  // namespace

MainWindow::MainWindow(const WindowSettings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      settings_(settings) {
    const QSize clientSize(window::kClientSize.width, window::kClientSize.height);
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(Utf8ToQString(window::WindowTitle(settings_)));
    setWindowIcon(ProgramIcon());
    setFixedSize(clientSize);

    // Controls without a font of their own use the toolkit's face at the description's size.
    setFont(PixelFont(QApplication::font(), window::kDefaultFont));
    QPalette background = palette();
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        background.setColor(group, QPalette::Window, buttonFace);
    }
    setPalette(background);
    setAutoFillBackground(true);

    tabs_ = new TabControl(this);
    tabs_->setObjectName(ControlName(control::kTabControl));
    tabs_->setGeometry(QRect(QPoint(0, 0), clientSize));
    tabs_->setDocumentMode(true);
    tabs_->setTabPosition(QTabWidget::North);
    tabs_->tabBar()->setFont(PixelFont(font(), window::kTabTitleFont));
    tabs_->tabBar()->setExpanding(false);
    tabs_->tabBar()->setUsesScrollButtons(false);

    // Each page is made just before its first control.
    for (const ControlDescription& description : window::Controls()) CreateControl(description);
    PageAt(static_cast<int>(std::size(window::kPageTitles)) - 1);
    tabs_->setCurrentIndex(0);

    // Esc closes the window from anywhere in it, edit boxes included (they leave Esc alone),
    // asking first when work would be lost (GuardClose).
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    // A held Esc asks once; its repeats fall to the question, where Esc answers "取消".
    escape->setAutoRepeat(false);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    AddPageKeys();
    // The tab strip is a stop of Tab's round, where the arrow keys switch pages.
    tabs_->tabBar()->setFocusPolicy(Qt::TabFocus);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The frame is not known before the window is shown: the described one stands in.
        const window::Point corner = window::PlaceWindow(
            window::kClientSize, window::AssumedFrame(), window::Rect{area.x(), area.y(), area.width(), area.height()});
        move(corner.x, corner.y);
    }
}

void MainWindow::AddPageKeys() {
    const struct {
        QKeySequence keys;
        int step;
    } pageKeys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
    };
    for (const auto& pageKey : pageKeys) {
        auto* shortcut = new QShortcut(pageKey.keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, step = pageKey.step] { StepPage(step); });
    }
}

void MainWindow::StepPage(int step) {
    const int count = tabs_->count();
    if (count == 0) return;
    tabs_->setCurrentIndex((tabs_->currentIndex() + step + count) % count);
    tabs_->tabBar()->setFocus(Qt::TabFocusReason);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (mayClose_) {
        const QPointer<QWidget> typingIn = focusWidget();
        if (!mayClose_()) {
            // The question had the keyboard: it goes back where the user was typing, also where
            // no window manager hands the activation back.
            activateWindow();
            if (typingIn) typingIn->setFocus(Qt::OtherFocusReason);
            event->ignore();
            return;
        }
    }
    QWidget::closeEvent(event);
}

QPushButton* MainWindow::Button(std::string_view name) const { return findChild<QPushButton*>(ControlName(name)); }

StatusLabel* MainWindow::Status() const {
    return dynamic_cast<StatusLabel*>(findChild<QLabel*>(ControlName(control::kStatusLabel)));
}

void MainWindow::OnClick(std::string_view control, std::function<void()> handler) {
    if (QPushButton* button = Button(control)) {
        QObject::connect(button, &QPushButton::clicked, this, std::move(handler));
    } else if (StatusLabel* status = Status(); status && status->objectName() == ControlName(control)) {
        status->SetClickHandler(std::move(handler));
    }
}

void MainWindow::ShowClickableWhile(std::string_view control, std::function<bool()> condition) {
    if (StatusLabel* status = Status(); status && status->objectName() == ControlName(control)) {
        status->SetDetailsCheck(std::move(condition));
    }
}

QWidget* MainWindow::PageAt(int index) {
    while (tabs_->count() <= index) {
        tabs_->addTab(new QWidget, Utf8ToQString(window::kPageTitles[tabs_->count()]));
        if (!pageStack_) {
            pageStack_ = tabs_->widget(0)->parentWidget();
            pageStack_->installEventFilter(this);
        }
    }
    return tabs_->widget(index);
}

template <typename Control>
Control* MainWindow::Place(const ControlDescription& description) {
    auto* control = new Control(PageAt(description.page));
    control->setObjectName(ControlName(description.name));
    // Labels and buttons are named by their text; a box by the purpose the description gives it.
    if (!description.accessibleName.empty()) control->setAccessibleName(Utf8ToQString(description.accessibleName));
    placements_.push_back({control, ToQRect(description.place)});
    return control;
}

void MainWindow::PlaceControls() {
    QWidget* pages = tabs_->widget(0)->parentWidget();
    const QPoint pagesOrigin = pages->mapTo(tabs_, QPoint(0, 0));
    for (const Placement& placement : placements_) {
        if (placement.control) placement.control->setGeometry(placement.onTabControl.translated(-pagesOrigin));
    }
}

bool MainWindow::event(QEvent* event) {
    // Loading and starting the web engine takes most of the start-up: the window is drawn first,
    // and the view's library is loaded and the view made as soon as that paint is done, long
    // before a user can open its page.
    if (event->type() == QEvent::Paint && !linksViewRequested_) {
        linksViewRequested_ = true;
        QTimer::singleShot(0, this, [this] { CreateLinksView(); });
    }
    return QWidget::event(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The pages learn their place below the tab bar only when the tab control lays them out;
    // hidden pages get no events of their own, so follow the stack that holds them all.
    if (watched == pageStack_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) PlaceControls();
    return QWidget::eventFilter(watched, event);
}

void MainWindow::CreateControl(const ControlDescription& description) {
    const QString text = Utf8ToQString(window::InitialText(description, settings_));
    const bool ownFont = description.font != window::kDefaultFont;
    switch (description.kind) {
        case ControlKind::Label: {
            if (description.fitsCaptions) {
                // The status line: its captions come later, each fitted as it is shown.
                auto* status = Place<StatusLabel>(description);
                status->resize(description.place.width, description.place.height);
                status->setAlignment(OneLineAlignment(description));
                status->SetCaptionFont(PixelFont(font(), description.font));
                SetColours(status, description, QPalette::WindowText);
                break;
            }
            auto* label = Place<QLabel>(description);
            label->setTextFormat(Qt::PlainText);
            label->setText(text);
            label->setAlignment(OneLineAlignment(description));
            label->setWordWrap(false);
            SetColours(label, description, QPalette::WindowText);
            if (description.fitsBox) {
                label->setFont(FontFittingBox(PixelFont(font(), description.font), text,
                                              QSize(description.place.width, description.place.height)));
            } else if (ownFont) {
                label->setFont(PixelFont(font(), description.font));
            }
            break;
        }
        case ControlKind::WrappedLabel: {
            // Wraps from the top-left corner, one character height a line.
            auto* label = Place<FixedLineLabel>(description);
            label->setText(text);
            if (ownFont) label->setFont(PixelFont(font(), description.font));
            SetColours(label, description, QPalette::WindowText);
            break;
        }
        case ControlKind::SingleLineEdit: {
            auto* box = Place<QLineEdit>(description);
            box->setMaxLength(std::numeric_limits<int>::max());
            box->setText(text);
            if (ownFont) box->setFont(PixelFont(font(), description.font));
            SetColours(box, description, QPalette::Text);
            // Composed input would bypass the key filter.
            box->setAttribute(Qt::WA_InputMethodEnabled, false);
            box->installEventFilter(new TypedDigitsOnly(box));
            CentreDigitsVertically(box);
            break;
        }
        case ControlKind::MultiLineEdit: {
            const auto make = [&](auto* box) {
                MakeMultiLineBox(box, description);
                if (ownFont) box->setFont(PixelFont(font(), description.font));
                SetColours(box, description, QPalette::Text);
                if (!text.isEmpty()) box->setPlainText(text);
            };
            if (description.fixedLineStep) {
                make(Place<FixedLineBox>(description));
            } else if (description.fitsLines) {
                auto* box = Place<QTextEdit>(description);
                box->setAcceptRichText(false);
                make(box);
                const int frame = 2 * box->frameWidth();
                const QSize viewport(description.place.width - frame, description.place.height - frame);
                box->setFont(FontFittingLines(box->font(), *box->document(), viewport));
            } else {
                make(Place<QPlainTextEdit>(description));
            }
            break;
        }
        case ControlKind::Button: {
            auto* button = Place<QPushButton>(description);
            button->setText(text);
            button->setAutoDefault(false);
            button->installEventFilter(new PressOnEnter(button));
            break;
        }
        case ControlKind::Picture: {
            // Drawn at its natural size from the corner and clipped; the rest shows the background.
            auto* picture = Place<QLabel>(description);
            picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            picture->setFrameStyle(QFrame::NoFrame);
            picture->setPixmap(QPixmap::fromImage(UsagePicture()));
            break;
        }
        case ControlKind::WebPane:
            // Made once the window has been drawn (see event). The web view draws through the
            // graphics stack; a window shown without such a child and given one later is made
            // anew, a flicker that takes the keyboard focus away. A hidden child of the same
            // kind, which starts no engine, has the window made that way from the start.
            linksView_ = &description;
            textureStandIn_ = new QQuickWidget(PageAt(description.page));
            textureStandIn_->hide();
            break;
    }
}

void MainWindow::CreateLinksView() {
    if (!linksView_) return;
    const QUrl links(Utf8ToQString(window::LinksPageAddress(settings_)));
    const QRect place = ToQRect(linksView_->place);
    QWidget* host =
        LoadLinksView(tabs_->widget(linksView_->page), ControlName(linksView_->name), links, place.size());
    const QString name = Utf8ToQString(linksView_->accessibleName);
    host->setAccessibleName(name);
    if (auto* view = host->findChild<QWidget*>(ControlName(linksView_->name))) view->setAccessibleName(name);
    placements_.push_back({host, place});
    PlaceControls();
    host->show();  // made after the page was shown once, so not shown with it
    delete textureStandIn_;
}

}  // namespace seo
