#pragma once
// The status line (标签8): one line of red bold text that a click opens the details of. While a
// click would show something, the pointer over it is a pointing hand and a tooltip says so.
#include <QFont>
#include <QLabel>

#include <functional>

namespace seo {

class StatusLabel final : public QLabel {
public:
    explicit StatusLabel(QWidget* parent = nullptr);

    // The font every caption is drawn in when it fits; set once the label has its size.
    void SetCaptionFont(const QFont& font);
    // Shows the caption on one line. A caption wider than the box at the caption font is drawn
    // smaller rather than cut off.
    void ShowCaption(const QString& caption);
    // The tooltip while no click would show anything: the full path of what the caption names.
    // Empty: none. The next caption takes it away.
    void ShowPathHint(const QString& path);

    // What a click does, and whether it would show anything now.
    void SetClickHandler(std::function<void()> handler);
    void SetDetailsCheck(std::function<bool()> hasDetails);
    // Asks the check again: the pointer and the tooltip follow what a click would do.
    void RefreshClickHint();

    static QString ClickHintText();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont captionFont_;
    QString pathHint_;
    std::function<void()> clickHandler_;
    std::function<bool()> hasDetails_;
    bool pressed_ = false;
};

}  // namespace seo
