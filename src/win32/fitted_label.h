#pragma once
// A one-line label whose every caption shows whole: each caption set gets the size of the
// window's face that fits it in the label's box, the character height kept as far as it can be
// (see NarrowingSizes). It can also act as a link: a hand cursor while a click would open
// something, and carry a tooltip.
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "win32/window_fonts.h"

namespace seo::win32 {

class FittedLabel {
public:
    // Takes over the label's captions from now on, the present one included.
    FittedLabel(HWND label, int pixels, int weight);
    ~FittedLabel();
    FittedLabel(const FittedLabel&) = delete;
    FittedLabel& operator=(const FittedLabel&) = delete;

    // The hand cursor over the label while `active` says a click opens something.
    void ActAsLink(std::function<bool()> active) { linkActive_ = std::move(active); }

    // The label's box or the character height have changed (a change of scale): the present
    // caption is fitted again, and so is every caption from now on.
    void Rescale(int pixels);

    // The font a caption gets: the first of the sizes in which it fits the box, or the smallest.
    HFONT FontFor(const std::wstring& caption);

    // The tooltip while the pointer rests on the label: the full path the caption names. Empty:
    // none. The next caption takes it away.
    void ShowHint(const std::wstring& hint);
    // What the tooltip says now; empty when it says nothing.
    std::wstring Hint() const;

private:
    static LRESULT CALLBACK Procedure(HWND label, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self);
    HFONT Font(FontSize size);

    HWND label_;
    int weight_;
    SIZE box_{};
    std::vector<FontSize> sizes_;
    std::map<FontSize, HFONT> fonts_;
    std::function<bool()> linkActive_;
    HWND tooltip_ = nullptr;
};

}  // namespace seo::win32
