/*
 * Subclasses a static label so that each caption set picks, from the narrowing sizes, the first
 * font in which it fits the label's client box. Fonts are made on demand per size and cached in
 * fonts_, which owns them until Rescale swaps them out or the destructor deletes them. The same
 * subclass shows a hand cursor while the link predicate holds, and a tooltip, made on first use
 * and destroyed with the object, carries a hint that any new caption clears.
 */
#include "win32/fitted_label.h"

#include <commctrl.h>

#include <cwchar>

namespace seo::win32 {
namespace {

constexpr UINT_PTR kLabelSubclass = 2;

std::wstring CaptionOf(HWND label) {
    const int length = ::GetWindowTextLengthW(label);
    // One extra for the terminator GetWindowTextW writes; the string is then cut to the count it
    // copied.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(label, text.data(), length + 1)));
    return text;
}

}  // namespace

FittedLabel::FittedLabel(HWND label, int pixels, int weight)
    : label_(label), weight_(weight), sizes_(NarrowingSizes(pixels, weight)) {
    RECT client{};
    ::GetClientRect(label_, &client);
    box_ = SIZE{client.right - client.left, client.bottom - client.top};
    ::SetWindowSubclass(label_, &FittedLabel::Procedure, kLabelSubclass, reinterpret_cast<DWORD_PTR>(this));
    ::SendMessageW(label_, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(CaptionOf(label_))), FALSE);
}

void FittedLabel::Rescale(int pixels) {
    RECT client{};
    ::GetClientRect(label_, &client);
    box_ = SIZE{client.right - client.left, client.bottom - client.top};
    sizes_ = NarrowingSizes(pixels, weight_);
    // The old fonts stay alive until the label holds the new one, so it never points at a deleted
    // font.
    std::map<FontSize, HFONT> previous;
    previous.swap(fonts_);
    HFONT font = FontFor(CaptionOf(label_));
    ::SendMessageW(label_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    for (auto& [size, old] : previous) {
        if (old != font) ::DeleteObject(old);
    }
}

FittedLabel::~FittedLabel() {
    if (::IsWindow(label_)) ::RemoveWindowSubclass(label_, &FittedLabel::Procedure, kLabelSubclass);
    if (tooltip_ && ::IsWindow(tooltip_)) ::DestroyWindow(tooltip_);
    for (auto& [size, font] : fonts_) ::DeleteObject(font);
}

HFONT FittedLabel::Font(FontSize size) {
    // operator[] adds a null entry for a new size, filled on the next line, so each size is
    // created once.
    HFONT& font = fonts_[size];
    if (!font) font = CreateWindowFont(size.pixels, weight_, size.width);
    return font;
}

HFONT FittedLabel::FontFor(const std::wstring& caption) {
    // With no sizes, WM_SETTEXT finds no font and keeps the label's present one.
    if (sizes_.empty()) return nullptr;
    HDC dc = ::GetDC(label_);
    HFONT chosen = nullptr;
    // Sizes are tried in order; when none fits, the loop ends on the last one.
    for (const FontSize& size : sizes_) {
        chosen = Font(size);
        HGDIOBJ previous = ::SelectObject(dc, chosen);
        SIZE extent{};
        ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc, &metrics);
        ::SelectObject(dc, previous);
        // The internal leading above the characters holds no ink.
        if (extent.cx <= box_.cx && metrics.tmHeight - metrics.tmInternalLeading <= box_.cy) break;
    }
    ::ReleaseDC(label_, dc);
    return chosen;
}

void FittedLabel::ShowHint(const std::wstring& hint) {
    // Built on the first non-empty hint; an empty hint before then does nothing.
    if (!tooltip_) {
        if (hint.empty()) return;
        // Owned by the root window; the tool is the label itself, keyed by its handle under its
        // parent, and TTF_SUBCLASS lets the tooltip watch the label's mouse on its own.
        tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                     ::GetAncestor(label_, GA_ROOT), nullptr, ::GetModuleHandleW(nullptr), nullptr);
        if (!tooltip_) return;
        TTTOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = ::GetParent(label_);
        tool.uId = reinterpret_cast<UINT_PTR>(label_);
        tool.lpszText = const_cast<wchar_t*>(L"");
        ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        // A path can be long: it wraps at the screen's width rather than running off it.
        ::SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, ::GetSystemMetrics(SM_CXSCREEN) / 2);
    }
    std::wstring text = hint;
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = ::GetParent(label_);
    tool.uId = reinterpret_cast<UINT_PTR>(label_);
    tool.lpszText = text.data();
    ::SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(tooltip_, TTM_ACTIVATE, hint.empty() ? FALSE : TRUE, 0);
}

std::wstring FittedLabel::Hint() const {
    if (!tooltip_) return {};
    std::wstring text(1024, L'\0');
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = ::GetParent(label_);
    tool.uId = reinterpret_cast<UINT_PTR>(label_);
    tool.lpszText = text.data();
    ::SendMessageW(tooltip_, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
    text.resize(std::wcslen(text.c_str()));
    return text;
}

LRESULT CALLBACK FittedLabel::Procedure(HWND label, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR data) {
    auto* const self = reinterpret_cast<FittedLabel*>(data);
    switch (message) {
        case WM_SETTEXT: {
            // The font first, without a repaint: the new caption paints once, whole.
            const auto* caption = reinterpret_cast<const wchar_t*>(lParam);
            HFONT font = self->FontFor(caption ? std::wstring(caption) : std::wstring());
            // Through DefSubclassProc, so the font reaches the label without coming back through
            // this procedure.
            if (font) ::DefSubclassProc(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            // Any hint named the previous caption, so it is cleared.
            if (self->tooltip_) self->ShowHint(std::wstring());
            break;
        }
        case WM_SETCURSOR:
            // Only over the client area; returning TRUE keeps the default cursor from replacing
            // the hand.
            if (LOWORD(lParam) == HTCLIENT && self->linkActive_ && self->linkActive_()) {
                ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
                return TRUE;
            }
            break;
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(label, &FittedLabel::Procedure, kLabelSubclass);
            break;
        default:
            break;
    }
    return ::DefSubclassProc(label, message, wParam, lParam);
}

}  // namespace seo::win32
