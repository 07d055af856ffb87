#pragma once
// The program's only window: a tab control whose pages and controls are the window
// description's (window/window_description.h), made as Qt widgets. Controls carry the
// description's names as object names.
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <string_view>
#include <vector>

#include "window/window_bindings.h"
#include "window/window_description.h"
#include "window/window_settings.h"

class QPushButton;
class QTabWidget;

namespace seo {

class StatusLabel;

class MainWindow final : public QWidget, public ClickTargets {
public:
    explicit MainWindow(const WindowSettings& settings, QWidget* parent = nullptr);

    const WindowSettings& Settings() const override { return settings_; }

    // A button by its object name (control::k…Button).
    QPushButton* Button(std::string_view name) const;
    // The status line.
    StatusLabel* Status() const;

    // A button's click, or the status line's; the links view has no button of its own.
    void OnClick(std::string_view control, std::function<void()> handler) override;
    void ShowClickableWhile(std::string_view control, std::function<bool()> condition) override;

    // Asked before every close (the close button, Esc, the system's close); the window stays
    // open when it answers false.
    void GuardClose(std::function<bool()> mayClose) { mayClose_ = std::move(mayClose); }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Placement {
        QPointer<QWidget> control;
        QRect onTabControl;  // where the control sits, counted from the tab control's corner
    };

    // The page, made with those before it where they are not made yet.
    QWidget* PageAt(int index);
    template <typename Control>
    Control* Place(const window::ControlDescription& description);
    void PlaceControls();
    void CreateControl(const window::ControlDescription& description);
    void CreateLinksView();
    void AddPageKeys();
    // The next page (or the one before), round the ends; the tab strip takes the focus.
    void StepPage(int step);

    WindowSettings settings_;
    QTabWidget* tabs_ = nullptr;
    QWidget* pageStack_ = nullptr;  // the tab control's holder of all pages
    std::vector<Placement> placements_;
    const window::ControlDescription* linksView_ = nullptr;
    QPointer<QWidget> textureStandIn_;  // until the web view is made
    bool linksViewRequested_ = false;
    std::function<bool()> mayClose_;
};

}  // namespace seo
