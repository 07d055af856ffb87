// The window as the user meets it, against the window description: the frame, the tabs, every
// control in its place with its text, font and colours, the pages switching, the picture and
// the links pane.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "generation/control_names.h"
#include "win32/browser_host.h"
#include "win32/links_pane.h"
#include "win32/message_loop.h"
#include "win32/usage_picture.h"
#include "win32/wide_text.h"
#include "win32/window_fonts.h"
#include "window/window_description.h"
#include "caption_fit.h"
#include "window_capture.h"
#include "window_fixture.h"

namespace seo::win32::testing {
namespace {

using window::ControlDescription;
using window::ControlKind;

// The window class each kind of the description is made of.
std::wstring WindowClassOf(const ControlDescription& c) {
    // Every kind has its case. The empty name after the switch is returned only for a value
    // outside the enumeration, and it matches no class.
    switch (c.kind) {
        case ControlKind::Label:
        case ControlKind::WrappedLabel:
        case ControlKind::Picture:
            return L"Static";
        case ControlKind::SingleLineEdit:
        case ControlKind::MultiLineEdit:
            return L"Edit";
        case ControlKind::Button:
            return L"Button";
        case ControlKind::WebPane:
            // This is a class of the program's own rather than a system control.
            return L"SeoRewriterLinksPane";
    }
    return {};
}

// The text the control shows at first: the description's, with the line breaks edit boxes use.
std::wstring ShownText(const ControlDescription& c) {
    const std::string text = window::InitialText(c, TestSettings());
    return c.kind == ControlKind::MultiLineEdit ? Utf8ToMultiLine(text) : Utf8ToWide(text);
}

// GetWindowRect gives screen coordinates, and MapWindowPoints converts both corners into the tab
// control's client coordinates. The result then carries width and height in right and bottom,
// matching the description's place. For example, a control 100 by 30 at 10,20 gives {10, 20, 100,
// 30}.
RECT PlaceOnTabControl(HWND control, HWND tabs) {
    RECT r{};
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, tabs, reinterpret_cast<POINT*>(&r), 2);
    return RECT{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// A negative lfHeight is the character height in pixels, which is why the tests compare -lfHeight
// with the described pixel sizes.
LOGFONTW FontOf(HWND control) {
    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font;
}

std::wstring ClassOf(HWND control) {
    wchar_t name[64] = {};
    ::GetClassNameW(control, name, 64);
    return name;
}

// Whether the face has a glyph of its own for every character of the text.
bool FaceDrawsAll(const std::wstring& face, const std::wstring& text) {
    // A height of -16 asks for 16-pixel characters. The GB2312 charset steers the font mapper
    // toward faces that cover Chinese. The copy leaves the last slot for the null that
    // zero-initialisation already put there.
    LOGFONTW wanted{};
    wanted.lfHeight = -16;
    wanted.lfCharSet = GB2312_CHARSET;
    face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
    HFONT font = ::CreateFontIndirectW(&wanted);
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ previous = ::SelectObject(dc, font);
    std::vector<WORD> glyphs(text.size());
    ::GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
    wchar_t chosen[LF_FACESIZE] = {};
    ::GetTextFaceW(dc, LF_FACESIZE, chosen);
    ::SelectObject(dc, previous);
    ::ReleaseDC(nullptr, dc);
    ::DeleteObject(font);
    if (face != chosen) return false;  // another face stood in for a missing one
    for (WORD glyph : glyphs) {
        if (glyph == 0xFFFF) return false;
    }
    return true;
}

class WindowLayout : public ::testing::Test {
protected:
    WindowUnderTest window_;
};

TEST_F(WindowLayout, FrameIsFixedCentredAndTitled) {
    HWND main = window_.Window().Handle();
    EXPECT_EQ(WindowTextOf(main), Utf8ToWide(window::WindowTitle(TestSettings())));
    const LONG_PTR style = ::GetWindowLongPtrW(main, GWL_STYLE);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_EQ(::GetMenu(main), nullptr);
    RECT client{};
    ::GetClientRect(main, &client);
    // The client area is exactly the described size, and with no thick frame the user cannot
    // change it.
    EXPECT_EQ(client.right, window::kClientSize.width);
    EXPECT_EQ(client.bottom, window::kClientSize.height);
    RECT outer{}, area{};
    ::GetWindowRect(main, &outer);
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // The window is centred on the work area to within one pixel, which leaves room for an odd
    // leftover pixel when the margin is split.
    EXPECT_NEAR(outer.left - area.left, area.right - outer.right, 1);
    EXPECT_NEAR(outer.top - area.top, area.bottom - outer.bottom, 1);
}

TEST_F(WindowLayout, TabControlFillsTheWindowWithThreePages) {
    HWND tabs = window_.Control(control::kTabControl);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(::GetParent(tabs), window_.Window().Handle());
    // Placed on itself the tab control starts at 0,0, so right and bottom hold its size, which
    // must equal the client size.
    EXPECT_EQ(PlaceOnTabControl(tabs, tabs).right, window::kClientSize.width);
    EXPECT_EQ(PlaceOnTabControl(tabs, tabs).bottom, window::kClientSize.height);
    ASSERT_EQ(TabCtrl_GetItemCount(tabs), static_cast<int>(std::size(window::kPageTitles)));
    for (int page = 0; page < TabCtrl_GetItemCount(tabs); ++page) {
        wchar_t title[32] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = title;
        item.cchTextMax = 32;
        TabCtrl_GetItem(tabs, page, &item);
        EXPECT_EQ(std::wstring(title), Utf8ToWide(window::kPageTitles[page]));
        RECT tab{};
        TabCtrl_GetItemRect(tabs, page, &tab);
        // Each tab header ends above the topmost control, so the strip never covers a control on
        // any page.
        EXPECT_LE(tab.bottom, window::TopmostControl()) << "the tabs must end above the topmost control";
    }
    EXPECT_EQ(TabCtrl_GetCurSel(tabs), 0);
    const LOGFONTW font = FontOf(tabs);
    EXPECT_EQ(font.lfHeight, -window::kTabTitleFont.pixels);
    EXPECT_EQ(font.lfWeight, window::kTabTitleFont.weight);
}

TEST_F(WindowLayout, EveryControlInItsPlaceWithItsTextAndFont) {
    HWND tabs = window_.Window().TabControl();
    for (const ControlDescription& c : window::Controls()) {
        SCOPED_TRACE(std::string(c.name));
        HWND control = window_.Control(c.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(::GetParent(control), tabs);
        EXPECT_EQ(ClassOf(control), WindowClassOf(c));
        const RECT place = PlaceOnTabControl(control, tabs);
        EXPECT_EQ(place.left, c.place.left);
        EXPECT_EQ(place.top, c.place.top);
        EXPECT_EQ(place.right, c.place.width);
        EXPECT_EQ(place.bottom, c.place.height);
        // The picture has no text; the links pane's is its own.
        if (c.kind != ControlKind::Picture && c.kind != ControlKind::WebPane) {
            EXPECT_EQ(WindowTextOf(control), ShownText(c));
        }
        EXPECT_TRUE(::IsWindowEnabled(control));
        const LOGFONTW font = FontOf(control);
        const int pixels = c.font.pixels;
        // A multi-line box with a fixed line step may use a smaller font, down to two thirds of
        // the described size. For 18 pixels that allows 12 to 18, since 18 * 2 / 3 = 12.
        if (c.fixedLineStep && c.kind == ControlKind::MultiLineEdit) {
            EXPECT_LE(-font.lfHeight, pixels);
            EXPECT_GE(-font.lfHeight, pixels * 2 / 3) << "the characters shrank too far";
            RECT text{};
            ::SendMessageW(control, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
            const int height = text.bottom - text.top;
            HDC dc = ::GetDC(control);
            HGDIOBJ previous = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
            TEXTMETRICW metrics{};
            ::GetTextMetricsW(dc, &metrics);
            ::SelectObject(dc, previous);
            ::ReleaseDC(control, dc);
            // height / pixels is the number of lines the layout steps through. At the font's real
            // height those lines must still fit. With a 300-pixel rectangle and 18-pixel steps
            // that is 16 lines, so tmHeight may be at most 18.
            EXPECT_LE(metrics.tmHeight * (height / pixels), height) << "the layout's lines do not fit";
        } else if (c.kind == ControlKind::Label || c.fitsLines) {
            // Fitted to their boxes (EverySingleLineLabelShowsItsWholeText,
            // UsageTextShowsEveryLineWholeInItsBox).
            EXPECT_LE(-font.lfHeight, pixels);
        } else {
            // Every other control uses exactly the described size.
            EXPECT_EQ(font.lfHeight, -pixels);
        }
        EXPECT_EQ(font.lfWeight, c.font.weight);
        // All controls share the single face WindowFace returns.
        EXPECT_EQ(std::wstring(font.lfFaceName), WindowFace());
    }
}

TEST_F(WindowLayout, TheFaceDrawsChinese) {
    // On failure only the length of the face name is printed.
    EXPECT_TRUE(FaceDrawsAll(WindowFace(), L"原创生成使用说明友情链接，（）！：—")) << "face: " << WindowFace().size();
}

TEST_F(WindowLayout, ContactLineShowsWholeInItsBox) {
    HWND contact = window_.Control(control::kContactLabel);
    const std::wstring text = WindowTextOf(contact);
    HDC dc = ::GetDC(contact);
    HGDIOBJ previous = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(contact, WM_GETFONT, 0, 0)));
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, previous);
    ::ReleaseDC(contact, dc);
    const ControlDescription& described = *window::FindControl(control::kContactLabel);
    EXPECT_LE(extent.cx, described.place.width);
    // The ink height is tmHeight minus the internal leading reserved above the glyphs, and it must
    // fit the described box height.
    EXPECT_LE(metrics.tmHeight - metrics.tmInternalLeading, described.place.height);
    EXPECT_LE(-FontOf(contact).lfHeight, described.font.pixels);
}

TEST_F(WindowLayout, PagesShowOnlyTheirOwnControls) {
    // Starting with pages 1 and 2 moves away from the first page, so the final check on page 0
    // follows a real switch back.
    for (int page : {1, 2, 0}) {
        SCOPED_TRACE(page);
        window_.ClickTab(page);
        EXPECT_EQ(TabCtrl_GetCurSel(window_.Window().TabControl()), page);
        for (const ControlDescription& c : window::Controls()) {
            SCOPED_TRACE(std::string(c.name));
            EXPECT_EQ(::IsWindowVisible(window_.Control(c.name)) != FALSE, c.page == page);
        }
    }
}

// Pixels of the window, at points on the tab control.
class WindowPixels {
public:
    // The capture includes the frame. dx_ and dy_ hold the client origin's offset inside it. The
    // tab control fills the client from 0,0, so At takes tab-control coordinates.
    explicit WindowPixels(HWND main) : capture_(CaptureWindow(main)) {
        POINT origin{0, 0};
        ::ClientToScreen(main, &origin);
        RECT outer{};
        ::GetWindowRect(main, &outer);
        dx_ = origin.x - outer.left;
        dy_ = origin.y - outer.top;
    }
    std::uint32_t At(int x, int y) const { return Rgb(capture_.At(dx_ + x, dy_ + y)); }
    // How many pixels of the rectangle (on the tab control) have the colour.
    int Count(RECT r, std::uint32_t rgb) const {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            // Each matching pixel adds one, since the comparison converts to 0 or 1.
            for (int x = r.left; x < r.right; ++x) count += At(x, y) == rgb;
        }
        return count;
    }

private:
    Capture capture_;
    int dx_ = 0;
    int dy_ = 0;
};

// Both overloads pack a colour into one 0xRRGGBB number, so colours from GDI and from the
// description can be compared with At's values.
std::uint32_t AsRgb(COLORREF colour) { return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour); }
std::uint32_t AsRgb(window::Colour colour) { return (colour.red << 16) | (colour.green << 8) | colour.blue; }

// The name must be in the description, because FindControl's result is dereferenced without a
// check.
const ControlDescription& Described(std::string_view name) { return *window::FindControl(name); }

// The control's described place, `inset` pixels in from each side.
RECT Inside(std::string_view name, int inset) {
    const window::Rect r = Described(name).place;
    // For a place with left 10 and top 20 and an inset of 2, the rectangle starts at 12,22, and
    // its right and bottom edges move 2 pixels inward.
    return RECT{r.left + inset, r.top + inset, r.Right() - inset, r.Bottom() - inset};
}

TEST_F(WindowLayout, EverySingleLineLabelShowsItsWholeText) {
    // A long status caption is set first, so the status label is measured with text in it rather
    // than empty.
    window_.Services().SetLabelCaption(control::kStatusLabel, WideToText(L"内容正在处理，请稍后！"));
    for (const ControlDescription& c : window::Controls()) {
        if (c.kind != ControlKind::Label) continue;
        SCOPED_TRACE(std::string(c.name));
        const Measured m = Measure(window_.Control(c.name));
        EXPECT_GT(m.extent.cx, 0);
        EXPECT_LE(m.extent.cx, m.box.cx) << "wider than the box";
        EXPECT_LE(m.inkHeight, m.box.cy) << "taller than the box";
        EXPECT_EQ(m.font.lfWeight, c.font.weight);
    }
}

TEST_F(WindowLayout, UsageTextShowsEveryLineWholeInItsBox) {
    window_.ClickTab(1);
    HWND usage = window_.Control(control::kUsageBox);
    const ControlDescription& described = Described(control::kUsageBox);
    const LOGFONTW font = FontOf(usage);
    EXPECT_EQ(font.lfWeight, described.font.weight);
    // Legible: no smaller than the window's own text.
    EXPECT_GE(-font.lfHeight, window::kDefaultFont.pixels);
    EXPECT_LE(-font.lfHeight, described.font.pixels);
    RECT text{};
    ::SendMessageW(usage, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
    HDC dc = ::GetDC(usage);
    HGDIOBJ previous = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(usage, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, previous);
    ::ReleaseDC(usage, dc);
    // Every wrapped line, one font line apart, from the first one down, inside the box.
    EXPECT_EQ(::SendMessageW(usage, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    const auto lines = static_cast<LONG>(::SendMessageW(usage, EM_GETLINECOUNT, 0, 0));
    // The usage text must wrap to at least seven lines, and together those lines must fit the
    // formatting rectangle.
    EXPECT_GE(lines, 7);
    EXPECT_LE(lines * metrics.tmHeight, text.bottom - text.top) << lines << " lines of " << metrics.tmHeight;
    const std::wstring shown = WindowTextOf(usage);
    // EM_POSFROMCHAR gives the last character's top-left corner with y in the high word. The cast
    // to short keeps a negative y negative. That line's top plus one font line must stay inside
    // the rectangle.
    const LRESULT last = ::SendMessageW(usage, EM_POSFROMCHAR, shown.size() - 1, 0);
    EXPECT_LE(static_cast<short>(HIWORD(last)) + metrics.tmHeight, text.bottom) << "the last line is cut";
    EXPECT_TRUE(Screenshot(window_.Window().Handle(), L"screenshot-win32-usage-text.png"));
}

// The tab control draws the page's top border along its whole width, over the status label's
// box too, whatever the label shows.
TEST_F(WindowLayout, PageBorderShowsAboveTheStatusLabel) {
    HWND tabs = window_.Window().TabControl();
    RECT page{};
    ::GetClientRect(tabs, &page);
    // With FALSE, AdjustRect turns the tab control's client rectangle into the page's display
    // area, so page.top is the first row inside the page border.
    TabCtrl_AdjustRect(tabs, FALSE, &page);
    const window::Rect status = Described(control::kStatusLabel).place;
    ASSERT_LT(status.top, page.top) << "the label does not reach the border";
    std::printf("page inside from row %ld; the status label from row %d\n", page.top, status.top);
    // A column 200 pixels right of the article caption has no control above the page. It shows how
    // the border rows look there, as a reference.
    const int clear = Described(control::kSourceCaption).place.Right() + 200;  // no control above it
    ASSERT_LT(clear, status.left);
    // The check runs with an empty caption and again with a long one, so the border must show
    // whatever the label holds.
    for (const wchar_t* caption : {L"", L"批量处理完成：成功 12，失败 12"}) {
        window_.Services().SetLabelCaption(control::kStatusLabel, WideToText(caption));
        const WindowPixels pixels(window_.Window().Handle());
        int borderRows = 0;
        // From two rows above the status box down to the page's inside, every column of the box
        // must match the reference column. borderRows counts the rows where the reference is not
        // the button-face colour, which is where a border was drawn.
        for (int y = status.top - 2; y < page.top; ++y) {
            borderRows += pixels.At(clear, y) != AsRgb(::GetSysColor(COLOR_BTNFACE));
            for (int x = status.left; x < status.Right(); ++x) {
                ASSERT_EQ(pixels.At(x, y), pixels.At(clear, y)) << x << "," << y;
            }
        }
        EXPECT_GT(borderRows, 0) << "no border drawn";
    }
    EXPECT_TRUE(Screenshot(window_.Window().Handle(), L"screenshot-win32-status-border.png"));
}

TEST_F(WindowLayout, ColoursOfLabelsAndBoxes) {
    // 内容正在处理，请稍后！
    window_.Services().SetLabelCaption(control::kStatusLabel,
                                       "\xC4\xDA\xC8\xDD\xD5\xFD\xD4\xDA\xB4\xA6\xC0\xED\xA3\xAC\xC7\xEB\xC9\xD4\xBA\xF3\xA3\xA1");
    window_.Services().SetEditText(control::kReportBox, "98%");
    const std::uint32_t face = AsRgb(::GetSysColor(COLOR_BTNFACE));
    const WindowPixels pixels(window_.Window().Handle());
    const ControlDescription& status = Described(control::kStatusLabel);
    const ControlDescription& report = Described(control::kReportBox);
    const ControlDescription& source = Described(control::kSourceBox);
    const window::Rect caption = Described(control::kSourceCaption).place;
    // More than 20 pixels in the status foreground colour shows the caption was drawn in that
    // colour.
    EXPECT_GT(pixels.Count(Inside(status.name, 0), AsRgb(*status.foreground)), 20) << "status text";
    EXPECT_GT(pixels.Count(Inside(report.name, 2), AsRgb(*report.foreground)), 20) << "report text";
    // The report box's inside, 2 pixels in from its edges, must be mostly its own background, more
    // than 10000 pixels.
    EXPECT_GT(pixels.Count(Inside(report.name, 2), AsRgb(*report.background)), 10000) << "report background";
    EXPECT_EQ(pixels.At(caption.left + 1, caption.top + 1), face) << "a label shows the window's background";
    // Two pixels left of the result box at row 300 lies between controls, where the page shows the
    // plain face colour.
    EXPECT_EQ(pixels.At(Described(control::kResultBox).place.left - 2, 300), face)
        << "so does the page between the controls";
    EXPECT_EQ(pixels.At(source.place.left + source.place.width / 2, 300), AsRgb(*source.background)) << "source box";
}

TEST_F(WindowLayout, UsagePageColoursAndPicture) {
    window_.ClickTab(1);
    const WindowPixels pixels(window_.Window().Handle());
    EXPECT_GT(pixels.Count(Inside(control::kUsageBox, 2), AsRgb(*Described(control::kUsageBox).foreground)), 50)
        << "usage text";
    const std::uint32_t face = AsRgb(::GetSysColor(COLOR_BTNFACE));
    // The picture at its natural size from the corner: 700 wide, so the box's right strip shows
    // the background; its top rows are the picture's own.
    const window::Rect box = Described(control::kUsagePicture).place;
    // The decoded bitmap belongs to the test and is deleted at the end.
    HBITMAP picture = DecodeUsagePicture();
    ASSERT_NE(picture, nullptr);
    BITMAP size{};
    ::GetObjectW(picture, sizeof size, &size);
    EXPECT_EQ(size.bmWidth, 700);
    EXPECT_EQ(size.bmHeight, 594);
    ASSERT_LT(size.bmWidth, box.width);
    // Every pixel right of the 700-pixel picture inside the box is background, so the count equals
    // the strip's width times the box height.
    EXPECT_EQ(pixels.Count({box.left + size.bmWidth, box.top, box.Right(), box.Bottom()}, face),
              (box.width - size.bmWidth) * box.height);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ previous = ::SelectObject(dc, picture);
    // Each sample point of the screen must match the bitmap's own pixel. x 699 is the picture's
    // rightmost column.
    for (POINT p : {POINT{0, 0}, POINT{350, 160}, POINT{699, 325}}) {
        EXPECT_EQ(pixels.At(box.left + p.x, box.top + p.y), AsRgb(::GetPixel(dc, p.x, p.y))) << p.x << "," << p.y;
    }
    ::SelectObject(dc, previous);
    ::DeleteDC(dc);
    ::DeleteObject(picture);
}

// The box's bottom row runs along a line of the picture's table (the table's inside spans columns
// 17 to 682): what shows is whole, no row of text cut through.
TEST_F(WindowLayout, UsagePictureEndsOnALineOfItsTable) {
    window_.ClickTab(1);
    const WindowPixels pixels(window_.Window().Handle());
    const window::Rect box = Described(control::kUsagePicture).place;
    // The minimums start at 255 and the maximums at 0, so the first pixel sets both.
    int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
    for (int x = 17; x < 683; ++x) {
        const std::uint32_t rgb = pixels.At(box.left + x, box.Bottom() - 1);
        // Unpacks the 0xRRGGBB value into red, green and blue.
        const int channels[3] = {static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF),
                                 static_cast<int>(rgb & 0xFF)};
        for (int i = 0; i < 3; ++i) {
            low[i] = std::min(low[i], channels[i]);
            high[i] = std::max(high[i], channels[i]);
        }
    }
    // A spread of at most 32 per channel along the bottom row means the row is one nearly even
    // colour, as a table line would be, rather than cut text.
    for (int i = 0; i < 3; ++i) EXPECT_LE(high[i] - low[i], 32) << "channel " << i << ": " << low[i] << ".." << high[i];
}

TEST_F(WindowLayout, LinksPaneShowsThePageOrItsAddress) {
    const LinksPane* links = window_.Window().Links();
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->Address(), Utf8ToWide(window::LinksPageAddress(TestSettings())));
    // Where the control has an engine it shows the page; here (Wine without one) the fallback.
    EXPECT_EQ(links->ShowsFallback(), !HtmlEngineAvailable());
    if (!links->ShowsFallback()) return;
    HWND pane = links->Handle();
    // The fallback shows the pane's address as its text.
    EXPECT_EQ(WindowTextOf(::GetDlgItem(pane, kFallbackAddressId)), links->Address());
    // The links page is shown before the button is clicked, as a user would see it.
    window_.ClickTab(2);
    ::SendMessageW(::GetDlgItem(pane, kFallbackOpenButtonId), BM_CLICK, 0, 0);
    DispatchPendingMessages();
    // The fixture's dialogs record the opened address, so exactly one open with the pane's address
    // must appear.
    ASSERT_EQ(window_.Dialogs().openedAddresses.size(), 1u);
    EXPECT_EQ(window_.Dialogs().openedAddresses[0], links->Address());
}

}  // namespace
}  // namespace seo::win32::testing
