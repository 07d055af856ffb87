#pragma once
// The window's controls as the window description gives them: kind, place on the tab control,
// initial text, font and colours. The window is built from this table; tests find the same
// controls through their IDs.
#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/window_settings.h"

namespace seo::win32 {

// The client area that the tab control fills; the frame makes the outer size.
inline constexpr SIZE kClientSize{864, 616};
inline constexpr SIZE kOuterSize{867, 643};
inline constexpr int kTabControlId = 1000;
inline constexpr int kTabTitlePixels = 21;
// The default GUI font's character height, for controls without a font of their own.
inline constexpr int kDefaultFontPixels = 12;

enum class ControlKind {
    Label,           // one line, centred vertically
    WrappedLabel,    // lines wrap at the width, from the top
    SingleLineEdit,  // the pass count: typed characters filtered to digits and "-"
    MultiLineEdit,   // wraps, Enter makes a new line
    Button,
    Picture,
    WebPane,
};

struct ControlDescription {
    std::string_view name;  // the window description's name (UTF-8)
    int id;
    int page;  // 0 "原创生成", 1 "使用说明", 2 "友情链接"
    ControlKind kind;
    RECT place;  // left, top, right, bottom on the tab control
    int fontPixels;
    int weight;
    std::optional<COLORREF> foreground;
    std::optional<COLORREF> background;  // nullopt: the window's background (or the control's own)
    bool centred = false;                // text centred horizontally
    bool verticalScrollBar = false;
    // As many lines as the layout fits at one character height each (see fixed_line_text.h and
    // MainWindow::KeepLinesOfTheLayout).
    bool fixedLineStep = false;
    // A label whose every caption must show whole (see fitted_label.h).
    bool fitsCaptions = false;
    // A label that takes clicks.
    bool clickable = false;
};

std::span<const ControlDescription> ControlTable();
const ControlDescription* FindControlDescription(std::string_view name);
const ControlDescription* FindControlDescription(int id);

// Titles of the three pages, in order.
std::span<const wchar_t* const> PageTitles();

// The initial texts; those that name the service host or a contact number take the settings.
std::wstring InitialText(const ControlDescription& control, const WindowSettings& settings);
std::wstring WindowTitle(const WindowSettings& settings);
std::wstring LinksPageAddress(const WindowSettings& settings);

}  // namespace seo::win32
