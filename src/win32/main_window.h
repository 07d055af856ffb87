#pragma once
// The program's only window on the Win32 API: a tab control whose pages and controls are the
// window description's (window/window_description.h), each control a child of the tab control
// at its described place.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win32/posted_routines.h"
#include "window/window_bindings.h"
#include "window/window_description.h"
#include "window/window_settings.h"

namespace seo::win32 {

class FittedLabel;
class LinksPane;

class MainWindow final : public ClickTargets {
public:
    explicit MainWindow(const WindowSettings& settings);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    const WindowSettings& Settings() const override { return settings_; }
    HWND Handle() const { return window_; }
    HWND TabControl() const { return tabs_; }
    // A control by the window description's name; null when there is none (or the window is gone).
    HWND Control(std::string_view name) const;

    // A button's click, a label's that takes clicks, or the links pane's own button's, runs the
    // handler on the window's thread.
    void OnClick(std::string_view control, std::function<void()> handler) override;
    // A label that takes clicks shows the hand cursor while the condition holds.
    void ShowClickableWhile(std::string_view control, std::function<bool()> condition) override;
    // The tooltip of a one-line label until its next caption; empty: none.
    void ShowHint(std::string_view control, const std::wstring& hint);
    std::wstring HintOf(std::string_view control) const;
    const LinksPane* Links() const { return linksPane_.get(); }

    void Show();
    void ShowPage(int page);

    // The scale the window is drawn at (1 at 96 dots per inch) and the DPI it was chosen for.
    double Scale() const { return scale_; }
    int Dpi() const { return dpi_; }
    // Asked before every close (the close button, Esc, the system's close); the window stays
    // open when it answers false.
    void GuardClose(std::function<bool()> mayClose) { mayClose_ = std::move(mayClose); }

    using PostQueue = PostedRoutines::Queue;
    std::shared_ptr<PostQueue> PostTarget() const { return posted_.Target(); }

    // Window thread: whether the message was a key of the window's own (Esc, Tab, Enter, the
    // page keys) and has been handled.
    bool HandleKeys(MSG& message);

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(WPARAM wParam, LPARAM lParam);
    bool DrawItem(const DRAWITEMSTRUCT& item);
    LRESULT Destroyed(UINT message, WPARAM wParam, LPARAM lParam);
    // The next page (or the one before), round the ends; the tab strip takes the focus.
    void StepPage(int step);
    // Tab's round: the tab strip, then the shown page's controls that take the focus.
    void MoveFocus(bool backwards);

    void CreateTabs();
    void CreateControls();
    HWND CreateControl(const window::ControlDescription& control);
    // A screen reader names an edit box by the static label just before it: a hidden one says
    // the box's purpose.
    void CreateNameLabel(const window::ControlDescription& control);
    // A font of the layout at the window's scale; the window owns it.
    HFONT Font(window::Font font);
    void ApplyFont(HWND created, const window::ControlDescription& control);
    void SetOwnFont(int id, HWND control, HFONT font);
    void KeepLinesOfTheLayout(HWND box, const window::ControlDescription& control);
    // The largest characters at which every wrapped line of the box shows whole.
    void FitLinesToBox(HWND box, const window::ControlDescription& control);
    // Controls placed over the page's top border leave it to the tab control to draw.
    void LeaveThePageBorderInSight();
    window::Rect Place(const window::ControlDescription& control) const;

    // main_window_scale.cpp: the layout at another DPI, on a move to a monitor of another scale.
    void FitTabs(bool always);
    void OnDpiChanged(int dpi, const RECT& suggested);
    void LayOut();
    LRESULT ControlColours(HDC dc, HWND control);
    void DrawPicture(const DRAWITEMSTRUCT& item);
    void DrawWrappedLabel(const DRAWITEMSTRUCT& item, const window::ControlDescription& control);

    WindowSettings settings_;
    double scale_ = 1.0;
    int dpi_ = 96;
    HWND window_ = nullptr;
    HWND tabs_ = nullptr;
    std::map<int, HWND> controls_;
    std::map<int, std::function<void()>> clickHandlers_;
    std::map<std::pair<int, int>, HFONT> fonts_;
    std::map<int, HFONT> ownFonts_;  // made for one control each, by its ID
    std::map<int, std::unique_ptr<FittedLabel>> fittedLabels_;
    std::map<COLORREF, HBRUSH> brushes_;
    HBITMAP picture_ = nullptr;
    std::unique_ptr<LinksPane> linksPane_;
    PostedRoutines posted_;
    std::function<bool()> mayClose_;
};

}  // namespace seo::win32
