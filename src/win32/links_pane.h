#pragma once
// The web pane of the links page: the platform's web browser control navigating to the links
// page at creation. Where the control cannot show a page (no HTML engine installed), the pane
// shows the page's address and a button (bound by the window) to open it in the user's browser.
#include <windows.h>

#include <memory>
#include <string>

namespace seo::win32 {

class BrowserHost;

// IDs of the fallback's two controls, children of the pane.
inline constexpr int kFallbackAddressId = 1301;
inline constexpr int kFallbackOpenButtonId = 1302;

class LinksPane {
public:
    // `scale`: of the window's layout, for the fallback's own controls.
    LinksPane(HWND parent, int id, const RECT& place, std::wstring address, HFONT font, double scale);
    ~LinksPane();
    LinksPane(const LinksPane&) = delete;
    LinksPane& operator=(const LinksPane&) = delete;

    HWND Handle() const { return pane_; }
    bool ShowsFallback() const { return fallback_; }
    // The pane at another place and scale, with its font.
    void Rescale(const RECT& place, HFONT font, double scale);
    const std::wstring& Address() const { return address_; }

private:
    static LRESULT CALLBACK PaneProcedure(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);
    void ShowFallback(HFONT font);
    void PlaceFallback();

    std::wstring address_;
    HWND pane_ = nullptr;
    std::unique_ptr<BrowserHost> browser_;
    HFONT font_ = nullptr;
    bool fallback_ = false;
    double scale_ = 1.0;
};

}  // namespace seo::win32
