#pragma once
// The program's only window: a tab control of three pages, "原创生成", "使用说明" and
// "友情链接". Controls carry the window description's names as object names.
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <string_view>
#include <vector>

#include "app/window_settings.h"

class QPushButton;
class QTabWidget;

namespace seo {

class StatusLabel;

// The window's own size: the client area that the tab control fills. The window manager adds
// the frame, which makes the outer size.
inline constexpr QSize kClientSize{864, 616};
inline constexpr QSize kOuterSize{867, 643};

class MainWindow final : public QWidget {
public:
    explicit MainWindow(const WindowSettings& settings, QWidget* parent = nullptr);

    const WindowSettings& Settings() const { return settings_; }

    // A button by its object name (control::k…Button), for binding its click handler.
    QPushButton* Button(std::string_view name) const;
    // The status line, for binding its click.
    StatusLabel* Status() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Placement {
        QPointer<QWidget> control;
        QRect onTabControl;  // where the control sits, counted from the tab control's corner
    };

    QWidget* AddPage(const QString& title);
    template <typename Control>
    Control* Place(QWidget* page, std::string_view name, QRect onTabControl);
    void PlaceControls();
    void BuildGenerationPage();
    void BuildUsagePage();
    void BuildLinksPage();
    void CreateLinksView();

    WindowSettings settings_;
    QTabWidget* tabs_ = nullptr;
    QWidget* pageStack_ = nullptr;  // the tab control's holder of all pages
    std::vector<Placement> placements_;
    QWidget* linksPage_ = nullptr;
    QPointer<QWidget> textureStandIn_;  // until the web view is made
    bool linksViewRequested_ = false;
};

}  // namespace seo
