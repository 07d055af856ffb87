/*
 * Builds and runs the main window: a top-level window sized for its monitor's DPI, holding one tab
 * control whose pages carry every described control as the tab control's own children. Because
 * those children report to the tab control, a subclass forwards their commands, colour and drawing
 * requests to the window, where Handle dispatches them to click handlers, ControlColours and
 * DrawItem. Fonts are cached by scaled size and weight, fonts fitted to one control are kept per
 * control ID, and brushes are kept per colour; all are freed in the destructor after the window is
 * destroyed. HandleKeys, given a queued message, takes over Tab, Ctrl+Tab, Ctrl+Page keys, Enter
 * and Esc. Show follows construction and marks the controls that stand on the page border before
 * the window appears.
 */
#include "win32/main_window.h"

#include <commctrl.h>

#include <algorithm>

#include "generation/control_names.h"
#include "win32/control_behaviour.h"
#include "win32/control_ids.h"
#include "win32/fitted_label.h"
#include "win32/fixed_line_text.h"
#include "win32/links_pane.h"
#include "win32/monitor_dpi.h"
#include "win32/usage_picture.h"
#include "win32/wide_text.h"
#include "win32/window_class.h"
#include "win32/window_fonts.h"
#include "window/window_scale.h"

namespace seo::win32 {
namespace {

using window::ControlDescription;
using window::ControlKind;

COLORREF ToColorRef(window::Colour colour) { return RGB(colour.red, colour.green, colour.blue); }

// Subclass ID of KeepBorderOver, so that removing it leaves any other subclass on the same control
// in place.
constexpr UINT_PTR kBorderSubclass = 3;

// The page's top border over a control whose box stands on it: the rows above the page's inside
// are copied onto the control from the tab control's column just left of it, which holds nothing
// but the border.
void DrawBorderOver(HWND control, int pageTop) {
    // The control's parent is the tab control, whose client coordinates the box is mapped into so
    // that it can be compared with pageTop.
    HWND tabs = ::GetParent(control);
    RECT box{};
    ::GetWindowRect(control, &box);
    ::MapWindowPoints(nullptr, tabs, reinterpret_cast<POINT*>(&box), 2);
    // Rows of the control that lie above the page's inside; for example pageTop 30 and box.top 26
    // give 4 rows.
    const int rows = pageTop - box.top;
    // No rows means the control starts inside the page; a box at the tab control's left edge has
    // no column to its left to copy from.
    if (rows <= 0 || box.left < 1) return;
    HDC source = ::GetDC(tabs);
    // The single column at box.left - 1 is stretched across the control's whole width, rows tall.
    HDC target = ::GetDC(control);
    ::StretchBlt(target, 0, 0, box.right - box.left, rows, source, box.left - 1, box.top, 1, rows, SRCCOPY);
    ::ReleaseDC(control, target);
    ::ReleaseDC(tabs, source);
}

// Whatever the control paints, the border is drawn again over it afterwards (a caption is drawn
// at once, outside WM_PAINT).
LRESULT CALLBACK KeepBorderOver(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR pageTop) {
    // Default processing runs first, so the border is drawn after, and therefore over, whatever
    // the control painted.
    const LRESULT result = ::DefSubclassProc(control, message, wParam, lParam);
    switch (message) {
        case WM_PAINT:
        case WM_SETTEXT:
        case WM_ENABLE:
            DrawBorderOver(control, static_cast<int>(pageTop));
            break;
        // The last message the control receives, so the subclass is removed here and never
        // outlives it.
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(control, &KeepBorderOver, kBorderSubclass);
            break;
        default:
            break;
    }
    return result;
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
            // The tab control's client area is shrunk to its display area, then grown by one pixel
            // on each side before the fill.
            RECT page{};
            ::GetClientRect(tabs, &page);
            TabCtrl_AdjustRect(tabs, FALSE, &page);
            ::InflateRect(&page, 1, 1);
            // The tab control has WS_CLIPCHILDREN, so a DC taken from it leaves its children
            // unpainted.
            HDC dc = ::GetDC(tabs);
            ::FillRect(dc, &page, ::GetSysColorBrush(COLOR_BTNFACE));
            ::ReleaseDC(tabs, dc);
            return painted;
        }
        default:
            return ::DefSubclassProc(tabs, message, wParam, lParam);
    }
}

// GetKeyState's high bit marks a key that is down, which makes the returned SHORT negative.
bool KeyIsDown(int key) { return ::GetKeyState(key) < 0; }

// The class name is compared without regard to case; the style's type bits tell push buttons from
// check boxes, radio buttons and the like, which share the class.
bool IsPushButton(HWND control) {
    wchar_t className[32] = {};
    ::GetClassNameW(control, className, 32);
    const LONG_PTR type = ::GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
    return ::lstrcmpiW(className, WC_BUTTONW) == 0 && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

// Edit boxes without ES_MULTILINE, the ones that the dialog manager selects whole on focus.
bool IsSingleLineEdit(HWND control) {
    wchar_t className[32] = {};
    ::GetClassNameW(control, className, 32);
    return ::lstrcmpiW(className, WC_EDITW) == 0 && (::GetWindowLongPtrW(control, GWL_STYLE) & ES_MULTILINE) == 0;
}

// The shown, enabled controls under `parent` that take the focus, in creation order, those of
// containers (the links pane) included.
void AddTabStops(HWND parent, std::vector<HWND>& stops) {
    // A child with WS_TABSTOP is taken itself and its own children are not searched; a hidden or
    // disabled container's children are skipped with it.
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(child) || !::IsWindowEnabled(child)) continue;
        if (::GetWindowLongPtrW(child, GWL_STYLE) & WS_TABSTOP) {
            stops.push_back(child);
        } else if (::GetWindowLongPtrW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
            AddTabStops(child, stops);
        }
    }
}

// operator[] inserts a null entry the first time a colour is asked for, so each colour's brush is
// created once and kept until the destructor; a failed creation leaves null and is tried again on
// the next request.
HBRUSH SolidBrush(std::map<COLORREF, HBRUSH>& brushes, COLORREF colour) {
    HBRUSH& brush = brushes[colour];
    if (!brush) brush = ::CreateSolidBrush(colour);
    return brush;
}

}  // namespace

MainWindow::MainWindow(const WindowSettings& settings) : settings_(settings) {
    // The tab control's class must be registered through this call before CreateTabs makes one.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    RegisterMainWindowClass(&MainWindow::WindowProcedure);
    // A first guess at the scale from the primary monitor, which is corrected below if the window
    // lands elsewhere.
    const HMONITOR monitor = PrimaryMonitor();
    dpi_ = DpiOfMonitor(monitor);
    scale_ = MainWindowScale(monitor, dpi_);
    const RECT place = CentredMainWindowRect(monitor, dpi_, scale_);
    // `this` travels as the creation parameter; WindowProcedure stores it at WM_NCCREATE, so
    // window_ is already set while the window is being created.
    window_ = ::CreateWindowExW(0, kMainWindowClass, Utf8ToWide(window::WindowTitle(settings_)).c_str(),
                                kMainWindowStyle, place.left, place.top, place.right - place.left,
                                place.bottom - place.top, nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
    posted_.Attach(window_);
    // Without a window no controls are made; window_ stays null, which HandleKeys and the
    // destructor check.
    if (!window_) return;
    // Made on another monitor than the primary one: that monitor's scale.
    const int dpi = DpiOfWindow(window_);
    // The window may have been placed on a monitor of another DPI; it is then rescaled and centred
    // there before any control exists.
    if (dpi != dpi_) {
        const HMONITOR shownOn = ::MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY);
        dpi_ = dpi;
        scale_ = MainWindowScale(shownOn, dpi_);
        const RECT centred = CentredMainWindowRect(shownOn, dpi_, scale_);
        ::SetWindowPos(window_, nullptr, centred.left, centred.top, centred.right - centred.left,
                       centred.bottom - centred.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The controls are made only now, so that they are laid out once, at the final scale.
    CreateControls();
}

// The window, and with it every control, goes first, so that no control still uses a font or brush
// when those are deleted below.
MainWindow::~MainWindow() {
    if (window_) ::DestroyWindow(window_);
    linksPane_.reset();
    fittedLabels_.clear();
    for (auto& [key, font] : fonts_) ::DeleteObject(font);
    for (auto& [id, font] : ownFonts_) ::DeleteObject(font);
    for (auto& [colour, brush] : brushes_) ::DeleteObject(brush);
    if (picture_) ::DeleteObject(picture_);
}

// Null for a name that was never created, and for every name once WM_NCDESTROY has cleared
// controls_.
HWND MainWindow::Control(std::string_view name) const {
    if (name == control::kTabControl) return tabs_;
    const auto found = controls_.find(ControlId(name));
    return found == controls_.end() ? nullptr : found->second;
}

// An unknown name is ignored; registering a second handler for the same control replaces the
// first.
void MainWindow::OnClick(std::string_view control, std::function<void()> handler) {
    const ControlDescription* description = window::FindControl(control);
    if (!description) return;
    // The links pane's only button is the one its fallback shows.
    const int id = description->kind == ControlKind::WebPane ? kFallbackOpenButtonId : ControlId(*description);
    clickHandlers_[id] = std::move(handler);
}

// Only one-line labels wrapped in a FittedLabel (those without fitsBox) can act as links; any
// other name is ignored.
void MainWindow::ShowClickableWhile(std::string_view control, std::function<bool()> condition) {
    const auto found = fittedLabels_.find(ControlId(control));
    if (found != fittedLabels_.end()) found->second->ActAsLink(std::move(condition));
}

void MainWindow::ShowHint(std::string_view control, const std::wstring& hint) {
    const auto found = fittedLabels_.find(ControlId(control));
    if (found != fittedLabels_.end()) found->second->ShowHint(hint);
}

std::wstring MainWindow::HintOf(std::string_view control) const {
    const auto found = fittedLabels_.find(ControlId(control));
    // Controls without a FittedLabel have no hint and yield an empty string.
    return found == fittedLabels_.end() ? std::wstring() : found->second->Hint();
}

void MainWindow::Show() {
    // The tab control knows where its page begins once it has laid out its tabs.
    LeaveThePageBorderInSight();
    ::ShowWindow(window_, SW_SHOWNORMAL);
    ::UpdateWindow(window_);
}

// Keyed by the scaled size and weight, so descriptions that scale to the same font share one
// HFONT; the cache owns it, and callers must not delete it.
HFONT MainWindow::Font(window::Font font) {
    const window::Font scaled = window::Scaled(font, scale_);
    HFONT& made = fonts_[{scaled.pixels, scaled.weight}];
    if (!made) made = CreateWindowFont(scaled.pixels, scaled.weight);
    return made;
}

window::Rect MainWindow::Place(const ControlDescription& control) const {
    return window::Scaled(control.place, scale_);
}

// The new font is set before the old one is deleted, so the old one is no longer in use by the
// control; setting the same font again keeps it.
void MainWindow::SetOwnFont(int id, HWND control, HFONT font) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    HFONT& own = ownFonts_[id];
    if (own && own != font) ::DeleteObject(own);  // no longer selected anywhere
    own = font;
}

// Example: a text rect 60 pixels tall with 20-pixel characters holds 3 lines, so the font's line
// may be at most 20 pixels; std::max keeps at least one line (and no division by zero) when the
// box is lower than one character.
void MainWindow::KeepLinesOfTheLayout(HWND box, const ControlDescription& control) {
    // The box was laid out for as many lines as fit at one character height each; an edit box
    // steps its lines one font line apart, which for faces that cover Chinese is half as much
    // again. The characters shrink until that many lines fit.
    RECT text{};
    ::SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
    const int height = text.bottom - text.top;
    const window::Font scaled = window::Scaled(control.font, scale_);
    const int lines = std::max(1, height / scaled.pixels);
    HFONT font = CreateFontWithLineAtMost(scaled.pixels, scaled.weight, height / lines);
    // Where no such font can be made, the layout font that ApplyFont set beforehand stays.
    if (font) SetOwnFont(ControlId(control), box, font);
}

// Tries each size from the layout's size downwards and stops at the first one whose wrapped lines
// fit the text rect; if none fits, the smallest size tried stays set.
void MainWindow::FitLinesToBox(HWND box, const ControlDescription& control) {
    // Smaller than this a CJK character is no longer legible on a screen.
    constexpr int kSmallestPixels = 9;
    RECT text{};
    ::SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
    const int height = text.bottom - text.top;
    const window::Font scaled = window::Scaled(control.font, scale_);
    const int smallest = window::Scaled(kSmallestPixels, scale_);
    // The box's DC is used only to measure each candidate font.
    HDC dc = ::GetDC(box);
    for (int pixels = scaled.pixels; pixels >= smallest; --pixels) {
        HFONT font = CreateWindowFont(pixels, scaled.weight);
        if (!font) break;
        // The box wraps its lines anew for the font; they stand one font line apart.
        SetOwnFont(ControlId(control), box, font);
        HGDIOBJ previous = ::SelectObject(dc, font);
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc, &metrics);
        ::SelectObject(dc, previous);
        const auto lines = static_cast<LONG>(::SendMessageW(box, EM_GETLINECOUNT, 0, 0));
        // Example: a rect 100 pixels tall with 5 lines of tmHeight 21 needs 105 and goes on; at
        // tmHeight 20 the 5 lines need 100 and fit.
        if (lines * metrics.tmHeight <= height) break;
    }
    ::ReleaseDC(box, dc);
}

void MainWindow::CreateTabs() {
    // WS_EX_CONTROLPARENT lets the dialog manager look into the tab control's children; the tab
    // control covers the whole client area.
    tabs_ = ::CreateWindowExW(WS_EX_CONTROLPARENT, WC_TABCONTROLW, L"",
                              WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP, 0, 0,
                              window::Scaled(window::kClientSize.width, scale_),
                              window::Scaled(window::kClientSize.height, scale_), window_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTabControlId)),
                              ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowSubclass(tabs_, &ForwardToWindow, 0, 0);
    ::SendMessageW(tabs_, WM_SETFONT, reinterpret_cast<WPARAM>(Font(window::kTabTitleFont)), FALSE);
    // Tabs are inserted in the order of kPageTitles, so a tab's index is the page number that
    // ShowPage and each control's page use.
    int index = 0;
    for (std::string_view title : window::kPageTitles) {
        std::wstring wide = Utf8ToWide(title);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = wide.data();
        ::SendMessageW(tabs_, TCM_INSERTITEMW, index++, reinterpret_cast<LPARAM>(&item));
    }
    FitTabs(false);
}

void MainWindow::CreateControls() {
    CreateTabs();
    for (const ControlDescription& control : window::Controls()) {
        // The name label is created just before its control, so it directly precedes it among the
        // tab control's children.
        if (!control.accessibleName.empty()) CreateNameLabel(control);
        // A control that could not be created is left out of controls_, so later lookups of it
        // find nothing.
        if (HWND created = CreateControl(control)) controls_[ControlId(control)] = created;
    }
    // Controls are created without WS_VISIBLE; this shows the first page's.
    ShowPage(0);
}

void MainWindow::CreateNameLabel(const ControlDescription& control) {
    const std::wstring name = Utf8ToWide(control.accessibleName);
    switch (control.kind) {
        case ControlKind::SingleLineEdit:
        case ControlKind::MultiLineEdit:
            // Never shown (the pages show only described controls) and of no size.
            ::CreateWindowExW(0, WC_STATICW, name.c_str(), WS_CHILD | SS_NOPREFIX, 0, 0, 0, 0, tabs_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(-1)), ::GetModuleHandleW(nullptr),
                              nullptr);
            break;
        default:
            break;  // the picture and the pane carry their name as their own text
    }
}

HWND MainWindow::CreateControl(const ControlDescription& control) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    const window::Rect r = Place(control);
    const int id = ControlId(control);
    // The text is worked out from the settings; a multi-line box's text goes through
    // Utf8ToMultiLine rather than Utf8ToWide.
    const std::string text = window::InitialText(control, settings_);
    const std::wstring wide = control.kind == ControlKind::MultiLineEdit ? Utf8ToMultiLine(text) : Utf8ToWide(text);
    const auto make = [&](DWORD exStyle, const wchar_t* windowClass, DWORD style) {
        return ::CreateWindowExW(exStyle, windowClass, wide.c_str(), WS_CHILD | style, r.left, r.top, r.width,
                                 r.height, tabs_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                                 nullptr);
    };
    HWND created = nullptr;
    switch (control.kind) {
        case ControlKind::Label: {
            const DWORD align = control.alignment == window::Alignment::Centred ? SS_CENTER : SS_LEFT;
            // SS_NOTIFY makes a static send STN_CLICKED, so only labels with a click handler
            // report clicks.
            const DWORD notify = control.onClick != window::ClickHandler::None ? SS_NOTIFY : 0;
            // SS_CENTERIMAGE centres the single line vertically in the box.
            created = make(0, WC_STATICW, align | SS_CENTERIMAGE | SS_NOPREFIX | notify);
            break;
        }
        case ControlKind::WrappedLabel:
            // Owner-drawn: its WM_DRAWITEM reaches the window through ForwardToWindow and is
            // painted by DrawWrappedLabel.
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
            // The pane's handle stands in controls_ like any other control's, and it is shown and
            // hidden by ShowPage.
            linksPane_ = std::make_unique<LinksPane>(tabs_, id, RECT{r.left, r.top, r.Right(), r.Bottom()},
                                                     Utf8ToWide(window::LinksPageAddress(settings_)),
                                                     Font(control.font), scale_);
            created = linksPane_->Handle();
            break;
    }
    // Nothing here but the creation can fail, so a failure leaves the control out entirely.
    if (!created) return nullptr;
    // The picture and the pane show no text of their own: their text is their name for a screen
    // reader.
    if (control.kind == ControlKind::Picture || control.kind == ControlKind::WebPane) {
        ::SetWindowTextW(created, Utf8ToWide(control.accessibleName).c_str());
    }
    if (control.kind == ControlKind::SingleLineEdit || control.kind == ControlKind::MultiLineEdit) {
        ::SendMessageW(created, EM_SETLIMITTEXT, 0, 0);  // no limit
        ApplyEditBehaviour(created, control.kind);
    }
    // The font comes last, after the control's text is set, because fitsBox measures that text.
    ApplyFont(created, control);
    return created;
}

// The first matching rule wins: a one-line label without fitsBox gets a FittedLabel; fitsBox gets
// a font fitted to the text and box, falling through when none can be made; then fitsLines, then
// fixedLineStep, and otherwise the shared layout font.
void MainWindow::ApplyFont(HWND created, const ControlDescription& control) {
    const int id = ControlId(control);
    const window::Font scaled = window::Scaled(control.font, scale_);
    // A one-line label shows its text whole at every scale: where the layout's font at the
    // scale is too wide for the box (rounding), it gets narrower characters as a caption does.
    if (control.kind == ControlKind::Label && !control.fitsBox) {
        // Called again for a control that already has a FittedLabel, the existing one is rescaled
        // instead of replaced.
        const auto fitted = fittedLabels_.find(id);
        if (fitted == fittedLabels_.end()) {
            fittedLabels_[id] = std::make_unique<FittedLabel>(created, scaled.pixels, scaled.weight);
        } else {
            fitted->second->Rescale(scaled.pixels);
        }
        return;
    }
    if (control.fitsBox) {
        RECT box{};
        ::GetClientRect(created, &box);
        const int length = ::GetWindowTextLengthW(created);
        // Room for the terminating null, then trimmed to the count actually copied.
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        text.resize(static_cast<std::size_t>(::GetWindowTextW(created, text.data(), length + 1)));
        // The client rect starts at 0,0, so its right and bottom are the box's width and height.
        if (HFONT fitted = CreateFontFittingBox(scaled.pixels, scaled.weight, text, SIZE{box.right, box.bottom})) {
            SetOwnFont(id, created, fitted);
            return;
        }
    }
    if (control.kind == ControlKind::MultiLineEdit && control.fitsLines) {
        FitLinesToBox(created, control);
        return;
    }
    if ((control.kind == ControlKind::SingleLineEdit || control.kind == ControlKind::MultiLineEdit) &&
        control.fixedLineStep) {
        ::SendMessageW(created, WM_SETFONT, reinterpret_cast<WPARAM>(Font(control.font)), FALSE);
        KeepLinesOfTheLayout(created, control);
        return;
    }
    ::SendMessageW(created, WM_SETFONT, reinterpret_cast<WPARAM>(Font(control.font)), FALSE);
}

// Marks with KeepBorderOver every control whose box reaches from above the page's top edge to
// below it; for example with a page top of 28, a control spanning 24 to 50 is marked and gets 4
// rows of border drawn over it.
void MainWindow::LeaveThePageBorderInSight() {
    RECT page{};
    ::GetClientRect(tabs_, &page);
    TabCtrl_AdjustRect(tabs_, FALSE, &page);
    for (const auto& [id, control] : controls_) {
        RECT place{};
        ::GetWindowRect(control, &place);
        ::MapWindowPoints(nullptr, tabs_, reinterpret_cast<POINT*>(&place), 2);
        // Laid out anew at another scale, a control may no longer stand on the border.
        ::RemoveWindowSubclass(control, &KeepBorderOver, kBorderSubclass);
        if (place.top >= page.top || place.bottom <= page.top) continue;
        ::SetWindowSubclass(control, &KeepBorderOver, kBorderSubclass, static_cast<DWORD_PTR>(page.top));
    }
}

// TabCtrl_SetCurSel sends no TCN_SELCHANGE, so calling this from that notification does not loop;
// a control's window is shown only on its own page.
void MainWindow::ShowPage(int page) {
    if (TabCtrl_GetCurSel(tabs_) != page) TabCtrl_SetCurSel(tabs_, page);
    for (const ControlDescription& control : window::Controls()) {
        const auto found = controls_.find(ControlId(control));
        if (found != controls_.end()) ::ShowWindow(found->second, control.page == page ? SW_SHOW : SW_HIDE);
    }
}

// Text colour is set only when the description gives one; the background falls back to the button
// face.
LRESULT MainWindow::ControlColours(HDC dc, HWND control) {
    const ControlDescription* description = DescribedControl(::GetDlgCtrlID(control));
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF background =
        description && description->background ? ToColorRef(*description->background) : face;
    if (description && description->foreground) ::SetTextColor(dc, ToColorRef(*description->foreground));
    ::SetBkColor(dc, background);
    // The face colour returns the system brush, which must not be deleted; any other colour
    // returns a brush from the cache, freed in the destructor.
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
    const int boxWidth = item.rcItem.right - item.rcItem.left;
    const int boxHeight = item.rcItem.bottom - item.rcItem.top;
    // At scale 1.0 the copy is clipped by hand; for example a 300×200 bitmap in a 250×220 box
    // copies 250×200.
    if (scale_ == 1.0) {
        const int width = std::min<int>(bitmap.bmWidth, boxWidth);
        const int height = std::min<int>(bitmap.bmHeight, boxHeight);
        ::BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, width, height, source, 0, 0, SRCCOPY);
    } else {
        // The picture at the window's scale, clipped by the box as at its natural size.
        const int saved = ::SaveDC(item.hDC);
        ::IntersectClipRect(item.hDC, item.rcItem.left, item.rcItem.top, item.rcItem.right, item.rcItem.bottom);
        ::SetStretchBltMode(item.hDC, HALFTONE);
        ::SetBrushOrgEx(item.hDC, 0, 0, nullptr);
        ::StretchBlt(item.hDC, item.rcItem.left, item.rcItem.top, window::Scaled(bitmap.bmWidth, scale_),
                     window::Scaled(bitmap.bmHeight, scale_), source, 0, 0, bitmap.bmWidth, bitmap.bmHeight, SRCCOPY);
        ::RestoreDC(item.hDC, saved);
    }
    ::SelectObject(source, previous);
    ::DeleteDC(source);
}

// Paints the label's own text in the shared layout font, black unless a foreground is described,
// passing DrawFixedLines the scaled pixel size.
void MainWindow::DrawWrappedLabel(const DRAWITEMSTRUCT& item, const ControlDescription& control) {
    ::FillRect(item.hDC, &item.rcItem, ::GetSysColorBrush(COLOR_BTNFACE));
    const int length = ::GetWindowTextLengthW(item.hwndItem);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(item.hwndItem, text.data(), length + 1)));
    HGDIOBJ previous = ::SelectObject(item.hDC, Font(control.font));
    ::SetTextColor(item.hDC, control.foreground ? ToColorRef(*control.foreground) : RGB(0, 0, 0));
    ::SetBkMode(item.hDC, TRANSPARENT);
    DrawFixedLines(item.hDC, item.rcItem, text, window::Scaled(control.font, scale_).pixels);
    ::SelectObject(item.hDC, previous);
}

bool MainWindow::HandleKeys(MSG& message) {
    // Messages for other windows are left alone (false); a true result means the message was
    // handled here.
    if (!window_ || (message.hwnd != window_ && !::IsChild(window_, message.hwnd))) return false;
    if (message.message == WM_KEYDOWN) {
        const bool control = KeyIsDown(VK_CONTROL);
        const bool shift = KeyIsDown(VK_SHIFT);
        // Bit 30 of a key message's lParam is set when the key was already down, which marks
        // auto-repeat.
        const bool repeated = (message.lParam & (1 << 30)) != 0;
        switch (message.wParam) {
            case VK_ESCAPE:
                // Esc closes the window from anywhere in it, edit boxes included (asking first
                // when work would be lost).
                if (!repeated) ::PostMessageW(window_, WM_CLOSE, 0, 0);
                return true;
            case VK_TAB:
                if (control) {
                    StepPage(shift ? -1 : 1);
                } else {
                    // Tab never reaches IsDialogMessage; MoveFocus does the stepping, containers
                    // included.
                    MoveFocus(shift);
                }
                return true;
            case VK_NEXT:
            case VK_PRIOR:
                // Page Up and Page Down without Ctrl go on to IsDialogMessage.
                if (!control) break;
                StepPage(message.wParam == VK_NEXT ? 1 : -1);
                return true;
            case VK_RETURN: {
                // Enter presses a focused button, once however long it is held; a multi-line box
                // makes a new line; elsewhere it does nothing.
                if (IsPushButton(message.hwnd)) {
                    if (!repeated && ::IsWindowEnabled(message.hwnd)) ::SendMessageW(message.hwnd, BM_CLICK, 0, 0);
                    return true;
                }
                wchar_t className[32] = {};
                ::GetClassNameW(message.hwnd, className, 32);
                const bool multiLineEdit = ::lstrcmpiW(className, WC_EDITW) == 0 &&
                                           (::GetWindowLongPtrW(message.hwnd, GWL_STYLE) & ES_MULTILINE) != 0;
                // Anything but a push button or a multi-line box swallows Enter here; a multi-line
                // box's Enter goes on to IsDialogMessage.
                if (!multiLineEdit) return true;
                break;
            }
            default:
                break;
        }
    }
    // IsDialogMessage handles the remaining keys of the window and its children, and dispatches
    // what it takes.
    return ::IsDialogMessageW(window_, &message) != FALSE;
}

void MainWindow::StepPage(int step) {
    const int count = TabCtrl_GetItemCount(tabs_);
    // With no tabs there is no page to step to, and the modulo below would divide by zero.
    if (count <= 0) return;
    ::SetFocus(tabs_);
    // Adding count keeps the sum from going negative, so stepping wraps both ways: with 3 pages,
    // going back from page 0 gives (0 - 1 + 3) % 3 = 2.
    ShowPage((TabCtrl_GetCurSel(tabs_) + step + count) % count);
}

void MainWindow::MoveFocus(bool backwards) {
    // The tab control itself is the first stop, ahead of its children.
    std::vector<HWND> stops{tabs_};
    AddTabStops(tabs_, stops);
    const HWND focus = ::GetFocus();
    const auto count = static_cast<std::ptrdiff_t>(stops.size());
    std::ptrdiff_t at = -1;
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        // A stop that contains the focus also counts, which covers the focus sitting inside the
        // links pane.
        if (stops[i] == focus || ::IsChild(stops[i], focus)) at = i;
    }
    // Stepping back adds count - 1 rather than subtracting 1, staying non-negative: with 4 stops,
    // back from 0 gives 3 and forward from 3 gives 0. With the focus on no stop, forward goes to
    // the first and back to the last.
    const std::ptrdiff_t next = at < 0 ? (backwards ? count - 1 : 0) : (at + (backwards ? count - 1 : 1)) % count;
    HWND target = stops[static_cast<std::size_t>(next)];
    ::SetFocus(target);
    // As the dialog manager does, a one-line box is selected whole; an article box keeps its
    // caret, so that the next key does not replace the article.
    if (IsSingleLineEdit(target)) ::SendMessageW(target, EM_SETSEL, 0, -1);
}

LRESULT CALLBACK MainWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE carries the `this` that the constructor passed; messages arriving before it find
    // no pointer and go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = window;
    }
    auto* self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

// Routes button clicks and label clicks to the handler registered for the control's ID.
void MainWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    // A label's STN_CLICKED is the same code as a button's BN_CLICKED.
    if (HIWORD(wParam) == BN_CLICKED && lParam != 0) {
        // A click that was on its way when the control was greyed out does nothing.
        if (!::IsWindowEnabled(reinterpret_cast<HWND>(lParam))) return;
        const auto found = clickHandlers_.find(LOWORD(wParam));
        if (found == clickHandlers_.end()) return;
        // A copy: the handler may run nested waits that rebind nothing, but stay safe.
        const std::function<void()> handler = found->second;
        handler();
    } else if (LOWORD(wParam) == IDCANCEL && lParam == 0) {
        ::PostMessageW(window_, WM_CLOSE, 0, 0);
    }
}

// Returning false for any other owner-drawn control makes WM_DRAWITEM answer FALSE.
bool MainWindow::DrawItem(const DRAWITEMSTRUCT& item) {
    const ControlDescription* control = DescribedControl(static_cast<int>(item.CtlID));
    if (control && control->kind == ControlKind::Picture) {
        DrawPicture(item);
        return true;
    }
    if (control && control->kind == ControlKind::WrappedLabel) {
        DrawWrappedLabel(item, *control);
        return true;
    }
    return false;
}

LRESULT MainWindow::Destroyed(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        // The posted routines are detached from the window, and the quit message ends the message
        // loop.
        posted_.Detach();
        ::PostQuitMessage(0);
        return 0;
    }
    // WM_NCDESTROY, the last message: the window forgets its handles.
    HWND const window = window_;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    window_ = nullptr;
    tabs_ = nullptr;
    controls_.clear();
    return ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            OnCommand(wParam, lParam);
            return 0;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            // Only a selection change in the tab control switches the page shown.
            if (header->hwndFrom == tabs_ && header->code == TCN_SELCHANGE) ShowPage(TabCtrl_GetCurSel(tabs_));
            return 0;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
            return ControlColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_DRAWITEM:
            return DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)) ? TRUE : FALSE;
        case WM_DPICHANGED:
            // The high word of wParam holds the new DPI and lParam points to the suggested window
            // rect.
            OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        // Messages and timers of the posted routines are handed back to them.
        case PostedRoutines::kArrivedMessage:
            posted_.StartArrived();
            return 0;
        case WM_TIMER:
            posted_.RunTimer(wParam);
            return 0;
        case WM_CLOSE:
            // A mayClose_ that answers false keeps the window open; without one the window closes
            // at once.
            if (mayClose_ && !mayClose_()) return 0;
            if (window_) ::DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
        case WM_NCDESTROY:
            return Destroyed(message, wParam, lParam);
        default:
            return ::DefWindowProcW(window_, message, wParam, lParam);
    }
}

}  // namespace seo::win32
