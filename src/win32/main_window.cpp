#include "win32/main_window.h"

#include <commctrl.h>

#include <algorithm>

#include "generation/control_names.h"
#include "win32/control_behaviour.h"
#include "win32/fitted_label.h"
#include "win32/fixed_line_text.h"
#include "win32/links_pane.h"
#include "win32/usage_picture.h"
#include "win32/window_fonts.h"

namespace seo::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"SeoRewriterMainWindow";
constexpr UINT kPostedMessage = WM_APP + 1;
// The tabs end above the topmost control, 标签8 at y 32.
constexpr int kTabsEnd = 32;

void RegisterWindowClass(WNDPROC procedure) {
    static const bool registered = [procedure] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
        windowClass.hIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
        windowClass.lpszClassName = kWindowClass;
        return ::RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

RECT CentredWindowRect() {
    RECT outer{0, 0, kClientSize.cx, kClientSize.cy};
    ::AdjustWindowRectEx(&outer, kWindowStyle, FALSE, 0);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    RECT area{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    const int left = area.left + (area.right - area.left - width) / 2;
    const int top = area.top + (area.bottom - area.top - height) / 2;
    return RECT{left, top, left + width, top + height};
}

// The controls are children of the tab control; their notifications go to the window.
LRESULT CALLBACK ForwardToWindow(HWND tabs, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    switch (message) {
        case WM_COMMAND:
        case WM_DRAWITEM:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
            return ::SendMessageW(::GetParent(tabs), message, wParam, lParam);
        case WM_PAINT: {
            // The pages show the window's background, as the labels on them do: the toolkit's
            // own page colour is painted over inside the border (never over the controls).
            const LRESULT painted = ::DefSubclassProc(tabs, message, wParam, lParam);
            RECT page{};
            ::GetClientRect(tabs, &page);
            TabCtrl_AdjustRect(tabs, FALSE, &page);
            ::InflateRect(&page, 1, 1);
            HDC dc = ::GetDC(tabs);
            ::FillRect(dc, &page, ::GetSysColorBrush(COLOR_BTNFACE));
            ::ReleaseDC(tabs, dc);
            return painted;
        }
        default:
            return ::DefSubclassProc(tabs, message, wParam, lParam);
    }
}

}  // namespace

MainWindow::MainWindow(const WindowSettings& settings)
    : settings_(settings), posts_(std::make_shared<PostQueue>()) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    RegisterWindowClass(&MainWindow::WindowProcedure);
    const RECT place = CentredWindowRect();
    window_ = ::CreateWindowExW(0, kWindowClass, WindowTitle(settings_).c_str(), kWindowStyle, place.left, place.top,
                                place.right - place.left, place.bottom - place.top, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), this);
    {
        std::lock_guard lock(posts_->mutex);
        posts_->window = window_;
    }
    if (window_) CreateControls();
}

MainWindow::~MainWindow() {
    if (window_) ::DestroyWindow(window_);
    linksPane_.reset();
    fittedLabels_.clear();
    for (auto& [key, font] : fonts_) ::DeleteObject(font);
    for (HFONT font : fittedFonts_) ::DeleteObject(font);
    for (auto& [colour, brush] : brushes_) ::DeleteObject(brush);
    if (picture_) ::DeleteObject(picture_);
}

HWND MainWindow::Control(std::string_view name) const {
    if (name == control::kTabControl) return tabs_;
    const ControlDescription* description = FindControlDescription(name);
    if (!description) return nullptr;
    const auto found = controls_.find(description->id);
    return found == controls_.end() ? nullptr : found->second;
}

void MainWindow::OnClick(std::string_view buttonName, std::function<void()> handler) {
    if (const ControlDescription* description = FindControlDescription(buttonName)) {
        clickHandlers_[description->id] = std::move(handler);
    }
}

void MainWindow::ShowLinkCursorWhile(std::string_view labelName, std::function<bool()> condition) {
    const ControlDescription* description = FindControlDescription(labelName);
    if (!description) return;
    const auto found = fittedLabels_.find(description->id);
    if (found != fittedLabels_.end()) found->second->ActAsLink(std::move(condition));
}

void MainWindow::OnLinksFallbackClick(std::function<void()> handler) {
    clickHandlers_[kFallbackOpenButtonId] = std::move(handler);
}

void MainWindow::Show() {
    ::ShowWindow(window_, SW_SHOWNORMAL);
    ::UpdateWindow(window_);
}

HFONT MainWindow::Font(int pixels, int weight) {
    HFONT& font = fonts_[{pixels, weight}];
    if (!font) font = CreateWindowFont(pixels, weight);
    return font;
}

void MainWindow::KeepLinesOfTheLayout(HWND box, const ControlDescription& control) {
    // The box was laid out for as many lines as fit at one character height each; an edit box
    // steps its lines one font line apart, which for faces that cover Chinese is half as much
    // again. The characters shrink until that many lines fit.
    RECT text{};
    ::SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
    const int height = text.bottom - text.top;
    const int lines = std::max(1, height / control.fontPixels);
    HFONT font = CreateFontWithLineAtMost(control.fontPixels, control.weight, height / lines);
    if (!font) return;
    fittedFonts_.push_back(font);
    ::SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void MainWindow::CreateControls() {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    tabs_ = ::CreateWindowExW(WS_EX_CONTROLPARENT, WC_TABCONTROLW, L"",
                              WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP, 0, 0,
                              kClientSize.cx, kClientSize.cy, window_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTabControlId)), instance, nullptr);
    ::SetWindowSubclass(tabs_, &ForwardToWindow, 0, 0);
    ::SendMessageW(tabs_, WM_SETFONT, reinterpret_cast<WPARAM>(Font(kTabTitlePixels, FW_BOLD)), FALSE);
    int index = 0;
    for (const wchar_t* title : PageTitles()) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(title);
        ::SendMessageW(tabs_, TCM_INSERTITEMW, index++, reinterpret_cast<LPARAM>(&item));
    }
    // The tabs end above the topmost control; the width stays the text's.
    RECT first{};
    TabCtrl_GetItemRect(tabs_, 0, &first);
    if (first.bottom > kTabsEnd) {
        ::SendMessageW(tabs_, TCM_SETITEMSIZE, 0, MAKELPARAM(first.right - first.left, kTabsEnd - first.top));
    }

    for (const ControlDescription& control : ControlTable()) {
        if (HWND created = CreateControl(control)) controls_[control.id] = created;
    }
    ShowPage(0);
}

HWND MainWindow::CreateControl(const ControlDescription& control) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    const RECT& r = control.place;
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id));
    const std::wstring text = InitialText(control, settings_);
    const auto make = [&](DWORD exStyle, const wchar_t* windowClass, DWORD style) {
        return ::CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | style, r.left, r.top, width, height,
                                 tabs_, id, instance, nullptr);
    };
    HWND created = nullptr;
    HFONT font = Font(control.fontPixels, control.weight);
    switch (control.kind) {
        case ControlKind::Label: {
            const DWORD align = control.centred ? SS_CENTER : SS_LEFT;
            created = make(0, WC_STATICW, align | SS_CENTERIMAGE | SS_NOPREFIX | (control.clickable ? SS_NOTIFY : 0));
            if (control.name == control::kContactLabel) {
                // At 37 pixels the line is wider and taller than its box: the number must show whole.
                if (HFONT fitted = CreateFontFittingBox(control.fontPixels, control.weight, text, SIZE{width, height})) {
                    fittedFonts_.push_back(fitted);
                    font = fitted;
                }
            }
            break;
        }
        case ControlKind::WrappedLabel:
            created = make(0, WC_STATICW, SS_OWNERDRAW | SS_NOPREFIX);
            break;
        case ControlKind::SingleLineEdit:
            created = make(WS_EX_CLIENTEDGE, WC_EDITW, WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL);
            break;
        case ControlKind::MultiLineEdit:
            created = make(WS_EX_CLIENTEDGE, WC_EDITW,
                           WS_TABSTOP | ES_LEFT | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL |
                               (control.verticalScrollBar ? WS_VSCROLL : 0));
            break;
        case ControlKind::Button:
            created = make(0, WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON);
            break;
        case ControlKind::Picture:
            created = make(0, WC_STATICW, SS_OWNERDRAW);
            picture_ = DecodeUsagePicture();
            break;
        case ControlKind::WebPane:
            linksPane_ = std::make_unique<LinksPane>(tabs_, control.id, r, LinksPageAddress(settings_), font);
            created = linksPane_->Handle();
            break;
    }
    if (!created) return nullptr;
    ::SendMessageW(created, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (control.fitsCaptions) {
        fittedLabels_[control.id] = std::make_unique<FittedLabel>(created, control.fontPixels, control.weight);
    }
    if (control.kind == ControlKind::SingleLineEdit || control.kind == ControlKind::MultiLineEdit) {
        ::SendMessageW(created, EM_SETLIMITTEXT, 0, 0);  // no limit
        ApplyEditBehaviour(created, control.kind);
        if (control.fixedLineStep) KeepLinesOfTheLayout(created, control);
    }
    return created;
}

void MainWindow::ShowPage(int page) {
    if (TabCtrl_GetCurSel(tabs_) != page) TabCtrl_SetCurSel(tabs_, page);
    for (const ControlDescription& control : ControlTable()) {
        const auto found = controls_.find(control.id);
        if (found != controls_.end()) ::ShowWindow(found->second, control.page == page ? SW_SHOW : SW_HIDE);
    }
}

static HBRUSH SolidBrush(std::map<COLORREF, HBRUSH>& brushes, COLORREF colour) {
    HBRUSH& brush = brushes[colour];
    if (!brush) brush = ::CreateSolidBrush(colour);
    return brush;
}

LRESULT MainWindow::ControlColours(HDC dc, HWND control) {
    const ControlDescription* description = FindControlDescription(::GetDlgCtrlID(control));
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF background = description && description->background ? *description->background : face;
    if (description && description->foreground) ::SetTextColor(dc, *description->foreground);
    ::SetBkColor(dc, background);
    return reinterpret_cast<LRESULT>(background == face ? ::GetSysColorBrush(COLOR_BTNFACE)
                                                        : SolidBrush(brushes_, background));
}

void MainWindow::DrawPicture(const DRAWITEMSTRUCT& item) {
    // Drawn at its natural size from the corner and clipped; the rest shows the background.
    ::FillRect(item.hDC, &item.rcItem, ::GetSysColorBrush(COLOR_BTNFACE));
    if (!picture_) return;
    BITMAP bitmap{};
    ::GetObjectW(picture_, sizeof bitmap, &bitmap);
    HDC source = ::CreateCompatibleDC(item.hDC);
    HGDIOBJ previous = ::SelectObject(source, picture_);
    const int width = std::min<int>(bitmap.bmWidth, item.rcItem.right - item.rcItem.left);
    const int height = std::min<int>(bitmap.bmHeight, item.rcItem.bottom - item.rcItem.top);
    ::BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, width, height, source, 0, 0, SRCCOPY);
    ::SelectObject(source, previous);
    ::DeleteDC(source);
}

void MainWindow::DrawWrappedLabel(const DRAWITEMSTRUCT& item, const ControlDescription& control) {
    ::FillRect(item.hDC, &item.rcItem, ::GetSysColorBrush(COLOR_BTNFACE));
    const int length = ::GetWindowTextLengthW(item.hwndItem);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(item.hwndItem, text.data(), length + 1)));
    HGDIOBJ previous = ::SelectObject(item.hDC, Font(control.fontPixels, control.weight));
    ::SetTextColor(item.hDC, control.foreground.value_or(RGB(0, 0, 0)));
    ::SetBkMode(item.hDC, TRANSPARENT);
    DrawFixedLines(item.hDC, item.rcItem, text, control.fontPixels);
    ::SelectObject(item.hDC, previous);
}

void MainWindow::PostQueue::PostQueue::Post(int delayMilliseconds, std::function<void()> routine) {
    std::lock_guard lock(mutex);
    if (!window) return;
    waiting.push_back({delayMilliseconds, std::move(routine)});
    // One wake-up for all the routines that arrive before the window takes them.
    if (waiting.size() == 1) ::PostMessageW(window, kPostedMessage, 0, 0);
}

void MainWindow::StartPostedRoutines() {
    std::vector<Posted> waiting;
    {
        std::lock_guard lock(posts_->mutex);
        waiting.swap(posts_->waiting);
    }
    for (Posted& posted : waiting) {
        const UINT_PTR timer = nextTimer_++;
        timers_[timer] = std::move(posted.routine);
        ::SetTimer(window_, timer, static_cast<UINT>(std::max(0, posted.delayMilliseconds)), nullptr);
    }
}

void MainWindow::RunTimer(UINT_PTR timer) {
    ::KillTimer(window_, timer);
    const auto found = timers_.find(timer);
    if (found == timers_.end()) return;
    std::function<void()> routine = std::move(found->second);
    timers_.erase(found);
    routine();
}

bool MainWindow::HandleKeys(MSG& message) {
    if (!window_ || (message.hwnd != window_ && !::IsChild(window_, message.hwnd))) return false;
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
        // Esc closes the window from anywhere in it, edit boxes included.
        ::PostMessageW(window_, WM_CLOSE, 0, 0);
        return true;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
        // Only a multi-line box claims Enter; elsewhere it does nothing, a button is not pressed.
        wchar_t className[32] = {};
        ::GetClassNameW(message.hwnd, className, 32);
        const bool multiLineEdit = ::lstrcmpiW(className, WC_EDITW) == 0 && (::GetWindowLongPtrW(message.hwnd, GWL_STYLE) & ES_MULTILINE) != 0;
        if (!multiLineEdit) return true;
    }
    return ::IsDialogMessageW(window_, &message) != FALSE;
}

LRESULT CALLBACK MainWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = window;
    }
    auto* self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // A label's STN_CLICKED is the same code as a button's BN_CLICKED.
            if (HIWORD(wParam) == BN_CLICKED && lParam != 0) {
                // A click that was on its way when the control was greyed out does nothing.
                if (!::IsWindowEnabled(reinterpret_cast<HWND>(lParam))) return 0;
                const auto found = clickHandlers_.find(LOWORD(wParam));
                if (found != clickHandlers_.end()) {
                    // A copy: the handler may run nested waits that rebind nothing, but stay safe.
                    const std::function<void()> handler = found->second;
                    handler();
                }
            } else if (LOWORD(wParam) == IDCANCEL && lParam == 0) {
                ::PostMessageW(window_, WM_CLOSE, 0, 0);
            }
            return 0;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->hwndFrom == tabs_ && header->code == TCN_SELCHANGE) ShowPage(TabCtrl_GetCurSel(tabs_));
            return 0;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
            return ControlColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            const ControlDescription* d = FindControlDescription(static_cast<int>(item->CtlID));
            if (d && d->kind == ControlKind::Picture) {
                DrawPicture(*item);
                return TRUE;
            }
            if (d && d->kind == ControlKind::WrappedLabel) {
                DrawWrappedLabel(*item, *d);
                return TRUE;
            }
            return FALSE;
        }
        case kPostedMessage:
            StartPostedRoutines();
            return 0;
        case WM_TIMER:
            RunTimer(wParam);
            return 0;
        case WM_CLOSE:
            ::DestroyWindow(window_);
            return 0;
        case WM_DESTROY: {
            std::vector<Posted> dropped;
            {
                std::lock_guard lock(posts_->mutex);
                posts_->window = nullptr;
                dropped.swap(posts_->waiting);
            }
            for (const auto& [timer, routine] : timers_) ::KillTimer(window_, timer);
            timers_.clear();
            ::PostQuitMessage(0);
            return 0;
        }
        case WM_NCDESTROY: {
            HWND const window = window_;
            ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            window_ = nullptr;
            tabs_ = nullptr;
            controls_.clear();
            return ::DefWindowProcW(window, message, wParam, lParam);
        }
        default:
            break;
    }
    return ::DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace seo::win32
