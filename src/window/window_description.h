#pragma once
// The window, said once for both window layers: its size and title, the tab control's pages,
// and each control's name, kind, page, place, font, colours, text, scroll bar, alignment and
// what a click on it runs. A layer only turns this into its toolkit's widgets, and its tests
// check the drawn window against it. Every text here is UTF-8.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "window/window_settings.h"

namespace seo::window {

struct Size {
    int width;
    int height;
};

// Counted from the tab control's corner, which is the window's client corner.
struct Rect {
    int left;
    int top;
    int width;
    int height;

    constexpr int Right() const { return left + width; }
    constexpr int Bottom() const { return top + height; }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

struct Colour {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    friend constexpr bool operator==(const Colour&, const Colour&) = default;
};

// Weights as both toolkits count them.
inline constexpr int kNormal = 400;
inline constexpr int kBold = 700;

struct Font {
    int pixels;  // character height
    int weight;
    friend constexpr bool operator==(const Font&, const Font&) = default;
};

// The client area, which the tab control fills. The frame makes the outer size; the window is
// centred on the screen as a window of that size.
inline constexpr Size kClientSize{864, 616};
inline constexpr Size kOuterSize{867, 643};

// The classic GUI size, for every control without a font of its own.
inline constexpr Font kDefaultFont{12, kNormal};
inline constexpr Font kTabTitleFont{21, kBold};

// The pages of the tab control, in order; a control's page is an index into this.
inline constexpr std::string_view kPageTitles[] = {"原创生成", "使用说明", "友情链接"};

// Title of every message box the flows show.
inline constexpr std::string_view kMessageTitle = "信息：";
// Title of the box that reports a fatal error.
inline constexpr std::string_view kFatalErrorTitle = "错误";

enum class ControlKind {
    Label,           // one line, centred vertically
    WrappedLabel,    // lines wrap at the width, from the top
    SingleLineEdit,  // the pass count: of the characters typed only digits and "-" enter
    MultiLineEdit,   // wraps at the width, Enter makes a new line
    Button,
    Picture,  // the usage picture at its natural size from the corner, clipped
    WebPane,  // the links page
};

enum class Alignment {
    Left,
    Centred,  // horizontally
};

// What a click on a control runs (window_bindings.h ties each to its work).
enum class ClickHandler {
    None,
    Generate,
    ImportFiles,
    ChooseSaveDir,
    BatchProcess,
    VisitSite,
    MoreSoftware,
    StatusDetails,  // the details of what the status line shows
    OpenLinksPage,  // the links page in the user's browser, where the pane cannot show it
};

// Initial texts that take the settings.
enum class TextSource {
    Fixed,        // the description's own text
    UsageText,    // the usage text with the service's addresses and the support number
    ContactLine,  // the links page's contact line with its number
};

struct ControlDescription {
    std::string_view name;  // as control_names.h names it
    ControlKind kind;
    int page;
    Rect place;
    Font font = kDefaultFont;
    std::optional<Colour> foreground = std::nullopt;  // none: the toolkit's own
    std::optional<Colour> background = std::nullopt;  // none: the window's background (or the control's own)
    std::string_view text = {};
    TextSource textSource = TextSource::Fixed;
    Alignment alignment = Alignment::Left;
    bool verticalScrollBar = false;  // always shown; there is never a horizontal one
    // As many lines as the layout fits at one character height each: the texts were laid out
    // for a face whose lines are exactly that tall.
    bool fixedLineStep = false;
    // All of its text shows, each line whole: the largest size, no larger than the font's, at
    // which its lines, wrapped at the box's width and stepped at the face's own line spacing,
    // fit the box.
    bool fitsLines = false;
    // Every caption shows whole: one wider than the box is drawn smaller rather than cut off.
    bool fitsCaptions = false;
    // The initial text at the font is larger than the box: the font shrinks until it fits.
    bool fitsBox = false;
    ClickHandler onClick = ClickHandler::None;
    // What a screen reader calls a control whose own text does not name it (boxes, the picture,
    // the links pane); empty where the control's text is its name (labels, buttons).
    std::string_view accessibleName = {};
};

// Every control, page by page, in the order of creation (which is the focus order).
std::span<const ControlDescription> Controls();
// The control of that name; null when there is none.
const ControlDescription* FindControl(std::string_view name);

// The tabs end above the topmost control.
int TopmostControl();

// The control's initial text; lines break with LF.
std::string InitialText(const ControlDescription& control, const WindowSettings& settings);
std::string WindowTitle(const WindowSettings& settings);
// The name a screen reader or UI automation gives the control: its accessible name, or else its
// initial text.
std::string AccessibleName(const ControlDescription& control, const WindowSettings& settings);
// The service's site, which the visit-site button opens.
std::string SiteAddress(const WindowSettings& settings);
// The links page, which the links pane shows.
std::string LinksPageAddress(const WindowSettings& settings);

}  // namespace seo::window
