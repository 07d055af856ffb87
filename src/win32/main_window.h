#pragma once
// The program's only window on the Win32 API: a tab control of three pages whose controls are
// the window description's, each a child of the tab control at its described place.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "app/window_settings.h"
#include "win32/window_layout.h"

namespace seo::win32 {

class FittedLabel;
class LinksPane;

class MainWindow {
public:
    explicit MainWindow(const WindowSettings& settings);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    const WindowSettings& Settings() const { return settings_; }
    HWND Handle() const { return window_; }
    HWND TabControl() const { return tabs_; }
    // A control by the window description's name; null when there is none (or the window is gone).
    HWND Control(std::string_view name) const;

    // The button's click runs the handler on the window's thread.
    void OnClick(std::string_view buttonName, std::function<void()> handler);
    // A label that takes clicks shows the hand cursor while the condition holds.
    void ShowLinkCursorWhile(std::string_view labelName, std::function<bool()> condition);
    // The button that opens the links page in the user's browser where the pane cannot show it.
    void OnLinksFallbackClick(std::function<void()> handler);
    const LinksPane* Links() const { return linksPane_.get(); }

    void Show();
    void ShowPage(int page);

    struct Posted {
        int delayMilliseconds;
        std::function<void()> routine;
    };
    // Shared with posting threads, which may outlive the window.
    struct PostQueue {
        std::mutex mutex;
        HWND window = nullptr;
        std::vector<Posted> waiting;

        // Any thread; never waits for the window. Routines still waiting when the window is
        // destroyed are dropped.
        void Post(int delayMilliseconds, std::function<void()> routine);
    };
    std::shared_ptr<PostQueue> PostTarget() const { return posts_; }

    // Window thread: whether the message was a key of the window's own (Esc, Tab, Enter) and
    // has been handled.
    bool HandleKeys(MSG& message);

private:

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls();
    HWND CreateControl(const ControlDescription& control);
    HFONT Font(int pixels, int weight);
    void KeepLinesOfTheLayout(HWND box, const ControlDescription& control);
    LRESULT ControlColours(HDC dc, HWND control);
    void DrawPicture(const DRAWITEMSTRUCT& item);
    void DrawWrappedLabel(const DRAWITEMSTRUCT& item, const ControlDescription& control);
    void StartPostedRoutines();
    void RunTimer(UINT_PTR timer);

    WindowSettings settings_;
    HWND window_ = nullptr;
    HWND tabs_ = nullptr;
    std::map<int, HWND> controls_;
    std::map<int, std::function<void()>> clickHandlers_;
    std::map<std::pair<int, int>, HFONT> fonts_;
    std::vector<HFONT> fittedFonts_;  // made for one control each
    std::map<int, std::unique_ptr<FittedLabel>> fittedLabels_;
    std::map<COLORREF, HBRUSH> brushes_;
    HBITMAP picture_ = nullptr;
    std::unique_ptr<LinksPane> linksPane_;
    std::shared_ptr<PostQueue> posts_;
    std::map<UINT_PTR, std::function<void()>> timers_;
    UINT_PTR nextTimer_ = 1;
};

}  // namespace seo::win32
