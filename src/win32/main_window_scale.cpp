// The main window at the scale of its monitor: the tabs' height, and everything laid out anew
// when the window moves to a monitor of another DPI.
#include "win32/main_window.h"

#include <commctrl.h>

#include <algorithm>

#include "win32/control_ids.h"
#include "win32/fitted_label.h"
#include "win32/links_pane.h"
#include "win32/monitor_dpi.h"
#include "win32/window_class.h"
#include "window/window_scale.h"

namespace seo::win32 {
namespace {

// The tab's place in a tab control of that font with nothing set about its size: a hidden
// control of the same kind, made to be measured.
RECT NaturalTab(HWND parent, HFONT font) {
    RECT tab{};
    HWND probe = ::CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD, 0, 0, 400, 200, parent, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
    if (!probe) return tab;
    ::SendMessageW(probe, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    wchar_t title[] = L"原创生成";
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title;
    ::SendMessageW(probe, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    TabCtrl_GetItemRect(probe, 0, &tab);
    ::DestroyWindow(probe);
    return tab;
}

}  // namespace

void MainWindow::FitTabs(bool always) {
    // The tabs end above the topmost control; the width stays the text's. A tab control keeps a
    // height once set, whatever its font: after a change of scale it is set again.
    RECT tab{};
    if (always) {
        tab = NaturalTab(window_, Font(window::kTabTitleFont));
    } else {
        TabCtrl_GetItemRect(tabs_, 0, &tab);
    }
    const int tabsEnd = window::Scaled(window::TopmostControl(), scale_);
    if (tab.bottom > tabsEnd || always) {
        const int height = std::min<int>(tab.bottom, tabsEnd) - tab.top;
        ::SendMessageW(tabs_, TCM_SETITEMSIZE, 0, MAKELPARAM(tab.right - tab.left, height));
    }
}

void MainWindow::OnDpiChanged(int dpi, const RECT& suggested) {
    // The system suggests where the window goes on its new monitor; the size is the layout's at
    // the scale that fits that monitor, kept inside its work area.
    const HMONITOR monitor = ::MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST);
    dpi_ = dpi;
    scale_ = MainWindowScale(monitor, dpi_);
    const SIZE size = MainWindowSize(scale_, dpi_);
    const RECT area = WorkAreaOf(monitor);
    const int left = std::max<int>(area.left, std::min<int>(suggested.left, area.right - size.cx));
    const int top = std::max<int>(area.top, std::min<int>(suggested.top, area.bottom - size.cy));
    ::SetWindowPos(window_, nullptr, left, top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // The frame may not be the one the DPI gives (yet): the client area is what must be right.
    RECT client{};
    ::GetClientRect(window_, &client);
    const window::Size wanted = window::Scaled(window::kClientSize, scale_);
    if (client.right != wanted.width || client.bottom != wanted.height) {
        ::SetWindowPos(window_, nullptr, 0, 0, size.cx + wanted.width - client.right,
                       size.cy + wanted.height - client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    LayOut();
}

void MainWindow::LayOut() {
    ::SetWindowPos(tabs_, nullptr, 0, 0, window::Scaled(window::kClientSize.width, scale_),
                   window::Scaled(window::kClientSize.height, scale_), SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(tabs_, WM_SETFONT, reinterpret_cast<WPARAM>(Font(window::kTabTitleFont)), FALSE);
    FitTabs(true);
    for (const window::ControlDescription& control : window::Controls()) {
        const auto found = controls_.find(ControlId(control));
        if (found == controls_.end()) continue;
        const window::Rect r = Place(control);
        if (control.kind == window::ControlKind::WebPane && linksPane_) {
            linksPane_->Rescale(RECT{r.left, r.top, r.Right(), r.Bottom()}, Font(control.font), scale_);
            continue;
        }
        ::SetWindowPos(found->second, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
        ApplyFont(found->second, control);
    }
    LeaveThePageBorderInSight();
    ::RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

}  // namespace seo::win32
