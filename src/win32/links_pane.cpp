/*
 * Builds a child pane that hosts the browser control on the given address or, when the control
 * cannot show a page, a static line with the address and an open button laid out by hand. The
 * pane's class is registered once per process, and its procedure finds the object through the
 * window's user data, stored at WM_NCCREATE from the creation parameter. The pane keeps the font
 * it is sent, forwards commands to its parent and resizes the browser with itself; Rescale moves
 * it and re-lays the fallback.
 */
#include "win32/links_pane.h"

#include "win32/browser_host.h"
#include "window/window_scale.h"

namespace seo::win32 {
namespace {

constexpr wchar_t kPaneClass[] = L"SeoRewriterLinksPane";

void RegisterPaneClass(WNDPROC procedure) {
    // A function-local static registers the class only on the first pane; a failed registration is
    // not retried.
    static const bool registered = [procedure] {
        WNDCLASSEXW paneClass{};
        paneClass.cbSize = sizeof paneClass;
        paneClass.lpfnWndProc = procedure;
        paneClass.hInstance = ::GetModuleHandleW(nullptr);
        paneClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        paneClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
        paneClass.lpszClassName = kPaneClass;
        return ::RegisterClassExW(&paneClass) != 0;
    }();
    (void)registered;
}

}  // namespace

LinksPane::LinksPane(HWND parent, int id, const RECT& place, std::wstring address, HFONT font, double scale)
    : address_(std::move(address)), scale_(scale) {
    RegisterPaneClass(&LinksPane::PaneProcedure);
    pane_ = ::CreateWindowExW(WS_EX_CONTROLPARENT, kPaneClass, L"", WS_CHILD | WS_CLIPCHILDREN, place.left, place.top,
                              place.right - place.left, place.bottom - place.top, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), this);
    // Without a window neither browser nor fallback is made.
    if (!pane_) return;
    // The page starts loading now, not when its tab is first opened.
    browser_ = BrowserHost::Create(pane_, address_);
    ::SendMessageW(pane_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (!browser_) ShowFallback(font);
}

LinksPane::~LinksPane() {
    browser_.reset();
    // Cleared so that messages arriving after the object is gone find no object.
    if (pane_ && ::IsWindow(pane_)) ::SetWindowLongPtrW(pane_, GWLP_USERDATA, 0);
}

void LinksPane::ShowFallback(HFONT font) {
    // Recorded so Rescale knows there are fallback controls to refit.
    fallback_ = true;
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    HWND address = ::CreateWindowExW(0, L"STATIC", address_.c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX,
                                     0, 0, 0, 0, pane_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFallbackAddressId)),
                                     instance, nullptr);
    HWND open = ::CreateWindowExW(0, L"BUTTON", L"在浏览器中打开", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                  0, 0, 0, 0, pane_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFallbackOpenButtonId)),
                                  instance, nullptr);
    // A control that failed to be created is skipped.
    for (HWND control : {address, open}) {
        if (control) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    PlaceFallback();
}

void LinksPane::PlaceFallback() {
    // Laid out in the pane's own pixels at scale 1: the address across it, the button centred
    // below.
    RECT client{};
    ::GetClientRect(pane_, &client);
    const int width = client.right - client.left;
    const auto scaled = [this](int length) { return window::Scaled(length, scale_); };
    const int margin = scaled(16);
    // The address spans the width less both margins; the button's left edge sits at half the spare
    // width.
    const int buttonWidth = scaled(160);
    ::SetWindowPos(::GetDlgItem(pane_, kFallbackAddressId), nullptr, margin, scaled(96), width - 2 * margin, scaled(24),
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(::GetDlgItem(pane_, kFallbackOpenButtonId), nullptr, (width - buttonWidth) / 2, scaled(136),
                   buttonWidth, scaled(32), SWP_NOZORDER | SWP_NOACTIVATE);
}

void LinksPane::Rescale(const RECT& place, HFONT font, double scale) {
    scale_ = scale;
    ::SetWindowPos(pane_, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(pane_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // With the browser, its own resizing follows from WM_SIZE; only fallback controls need
    // refitting here.
    if (!fallback_) return;
    for (int id : {kFallbackAddressId, kFallbackOpenButtonId}) {
        ::SendMessageW(::GetDlgItem(pane_, id), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    PlaceFallback();
}

LRESULT CALLBACK LinksPane::PaneProcedure(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
    // Until WM_NCCREATE, and after the destructor clears it, the user data is zero, so each use
    // below checks self.
    if (message == WM_NCCREATE) {
        auto* self = static_cast<LinksPane*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(pane, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<LinksPane*>(::GetWindowLongPtrW(pane, GWLP_USERDATA));
    switch (message) {
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            ::SetTextColor(dc, RGB(0, 0, 0));
            ::SetBkColor(dc, RGB(255, 255, 255));
            // Black on white with a white brush, matching the class's white background.
            return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
        }
        case WM_COMMAND:
            // The window binds the fallback's button, as it binds its own.
            return ::SendMessageW(::GetParent(pane), message, wParam, lParam);
        case WM_SETFONT:
            if (self) self->font_ = reinterpret_cast<HFONT>(wParam);
            // The pane answers WM_GETFONT itself from the stored font.
            return 0;
        case WM_GETFONT:
            return self ? reinterpret_cast<LRESULT>(self->font_) : 0;
        case WM_SIZE:
            // The browser, which fills the pane, follows each resize.
            if (self && self->browser_) self->browser_->Resize();
            break;
        default:
            break;
    }
    return ::DefWindowProcW(pane, message, wParam, lParam);
}

}  // namespace seo::win32
