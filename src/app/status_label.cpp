/*
 * A QLabel for the status line. It shrinks its font to fit a long caption. It switches its pointer
 * and tooltip between the click hint and the path hint by asking the details check. It turns a
 * left press followed by a left release inside the label into a call of the click handler.
 */
#include "app/status_label.h"

#include <QEvent>
#include <QMouseEvent>

#include "app/fitted_font.h"

namespace seo {

StatusLabel::StatusLabel(QWidget* parent) : QLabel(parent) {
    // Plain text, so a caption is never read as rich-text markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

void StatusLabel::SetCaptionFont(const QFont& font) {
    captionFont_ = font;
    setFont(font);
}

void StatusLabel::ShowCaption(const QString& caption) {
    // Counts of a large batch make the longest captions wider than the box at its own size.
    const bool fits = caption.isEmpty() || TextFitsBox(captionFont_, caption, size(), alignment());
    // An empty caption is not measured. A caption too wide at the caption font is drawn in the
    // largest font that fits the box at its current size and alignment.
    setFont(fits ? captionFont_ : LargestFontFittingBox(captionFont_, caption, size(), alignment()));
    setText(caption);
    // The path hint belonged to the previous caption.
    pathHint_.clear();
    RefreshClickHint();
}

void StatusLabel::ShowPathHint(const QString& path) {
    pathHint_ = path;
    RefreshClickHint();
}

void StatusLabel::SetClickHandler(std::function<void()> handler) { clickHandler_ = std::move(handler); }

void StatusLabel::SetDetailsCheck(std::function<bool()> hasDetails) {
    hasDetails_ = std::move(hasDetails);
    RefreshClickHint();
}

QString StatusLabel::ClickHintText() { return QStringLiteral("点击查看详情"); }

void StatusLabel::RefreshClickHint() {
    // Needs both a handler and a check that returns true; with either unset, the path hint, which
    // may be empty, is the tooltip.
    const bool clickable = clickHandler_ && hasDetails_ && hasDetails_();
    if (clickable) {
        setCursor(Qt::PointingHandCursor);
        setToolTip(ClickHintText());
    } else {
        unsetCursor();
        setToolTip(pathHint_);
    }
}

bool StatusLabel::event(QEvent* event) {
    // What a click shows can change without a new caption (a batch still counting its files).
    if (event->type() == QEvent::Enter) RefreshClickHint();
    return QLabel::event(event);
}

void StatusLabel::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void StatusLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged out of the label and released there is no click. The handler runs
    // only after the base class has handled the release.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click && clickHandler_) clickHandler_();
}

}  // namespace seo
