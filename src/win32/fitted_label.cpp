#include "win32/fitted_label.h"

#include <commctrl.h>

namespace seo::win32 {
namespace {

constexpr UINT_PTR kLabelSubclass = 2;

std::wstring CaptionOf(HWND label) {
    const int length = ::GetWindowTextLengthW(label);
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
    for (auto& [size, font] : fonts_) ::DeleteObject(font);
}

HFONT FittedLabel::Font(FontSize size) {
    HFONT& font = fonts_[size];
    if (!font) font = CreateWindowFont(size.pixels, weight_, size.width);
    return font;
}

HFONT FittedLabel::FontFor(const std::wstring& caption) {
    if (sizes_.empty()) return nullptr;
    HDC dc = ::GetDC(label_);
    HFONT chosen = nullptr;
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

LRESULT CALLBACK FittedLabel::Procedure(HWND label, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR data) {
    auto* const self = reinterpret_cast<FittedLabel*>(data);
    switch (message) {
        case WM_SETTEXT: {
            // The font first, without a repaint: the new caption paints once, whole.
            const auto* caption = reinterpret_cast<const wchar_t*>(lParam);
            HFONT font = self->FontFor(caption ? std::wstring(caption) : std::wstring());
            if (font) ::DefSubclassProc(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            break;
        }
        case WM_SETCURSOR:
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
