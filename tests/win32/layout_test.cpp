// The window as the user meets it: the frame, the tabs, every control in its place with its
// text, font and colours, the pages switching, the picture and the links pane.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "generation/control_names.h"
#include "win32/browser_host.h"
#include "win32/links_pane.h"
#include "win32/message_loop.h"
#include "win32/usage_picture.h"
#include "win32/window_fonts.h"
#include "window_capture.h"
#include "window_fixture.h"

namespace seo::win32::testing {
namespace {

struct ControlCase {
    std::string_view name;
    const wchar_t* windowClass;
    int page;
    RECT onTabControl;  // left, top, width, height
    std::optional<std::wstring> text;
    int fontPixels;
    int weight;
    bool keepsLines;  // an edit box that shows as many lines as fit at fontPixels each
};

std::wstring UsageText() {
    return L"使用说明：\r\n\r\n"
           L"您只需将互联网的文章复制到待原创处理区，然后进行原创处理（本站全网独家原创算法，并非是市面上的垃圾近义词替换的伪原创）\r\n"
           L"本站原创处理的内容原创率在百分之95以上，而且拥有高质量的可读性，支持批量处理！同时本站支持开发者api调用处理，\r\n"
           L"\r\n"
           L"调用接口说明地址 http://127.0.0.1:8790/api/api.docx    官方网址 http://127.0.0.1:8790/\r\n"
           L"客服QQ 800000002";
}

const wchar_t kDescription[] =
    L"禾鹊SEO原创文章生成网是全网独家最好的原创内容生成工具，为SEO优化者免费提供高质量原创内容生成服务，"
    L"快速提升搜索引擎收录和关键词排名，SEO网站优化首选的站长工具，100%原创内容生成而并非伪原创（非近义词）处理，"
    L"相关性原创文章一键生成，让天下再也没有难写的原创文章！";

// The window description's layout, restated here on purpose instead of read from the window's
// own table: a control moved, resized or restyled by mistake shows up here.
std::vector<ControlCase> ControlTable() {
    namespace c = control;
    const auto label = [](std::string_view name, RECT r, const wchar_t* text) {
        return ControlCase{name, L"Static", 0, r, text, 12, 400, false};
    };
    const auto button = [](std::string_view name, RECT r, const wchar_t* text) {
        return ControlCase{name, L"Button", 0, r, text, 12, 400, false};
    };
    return {
        label(c::kSourceCaption, {8, 40, 96, 24}, L"待原创处理的文章"),
        label(c::kResultCaption, {440, 40, 104, 24}, L"处理后的原创文章"),
        {c::kStatusLabel, L"Static", 0, {680, 32, 168, 22}, L"", 12, 700, false},
        {c::kSourceBox, L"Edit", 0, {8, 64, 416, 408}, L"", 12, 400, false},
        {c::kResultBox, L"Edit", 0, {432, 64, 424, 408}, L"", 12, 400, false},
        label(c::kPassCountCaption, {16, 488, 64, 32}, L"处理次数"),
        {c::kPassCountBox, L"Edit", 0, {70, 493, 72, 24}, L"1", 12, 400, false},
        button(c::kGenerateButton, {152, 487, 112, 32}, L"开始生成"),
        button(c::kMoreSoftwareButton, {288, 488, 88, 32}, L"更多免费软件"),
        button(c::kImportFilesButton, {464, 495, 112, 32}, L"批量导入文件"),
        button(c::kChooseSaveDirButton, {600, 494, 112, 32}, L"选择保存目录"),
        button(c::kBatchProcessButton, {728, 494, 112, 32}, L"一键批量处理"),
        label(c::kReportCaption, {11, 536, 85, 16}, L"原创度检测数据"),
        label(c::kSiteNoteLabel, {480, 536, 192, 16}, L"在网站上面可以支持文字+图片处理"),
        button(c::kVisitSiteButton, {683, 532, 112, 24}, L"点击进入"),
        {c::kReportBox, L"Edit", 0, {8, 560, 848, 48}, L"", 19, 700, true},
        {c::kUsageBox, L"Edit", 1, {8, 40, 848, 144}, UsageText(), 15, 700, true},
        {c::kDescriptionLabel, L"Static", 1, {8, 192, 840, 88}, kDescription, 21, 400, false},
        {c::kUsagePicture, L"Static", 1, {64, 282, 704, 326}, std::nullopt, 12, 400, false},
        {c::kContactLabel, L"Static", 2, {144, 36, 600, 32}, L"交换友情交换联系客服QQ 800000001", 0, 400, false},
        {c::kLinksView, L"SeoRewriterLinksPane", 2, {0, 72, 864, 544}, std::nullopt, 12, 400, false},
    };
}

RECT PlaceOnTabControl(HWND control, HWND tabs) {
    RECT r{};
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, tabs, reinterpret_cast<POINT*>(&r), 2);
    return RECT{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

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
    EXPECT_EQ(WindowTextOf(main),
              L"禾鹊SEO—原创内容生成软件 -全网独家原创算法（非近义词伪原创）适合任何行业使用 官方网址：127.0.0.1:8790");
    const LONG_PTR style = ::GetWindowLongPtrW(main, GWL_STYLE);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_EQ(::GetMenu(main), nullptr);
    RECT client{};
    ::GetClientRect(main, &client);
    EXPECT_EQ(client.right, 864);
    EXPECT_EQ(client.bottom, 616);
    RECT outer{}, area{};
    ::GetWindowRect(main, &outer);
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    EXPECT_NEAR(outer.left - area.left, area.right - outer.right, 1);
    EXPECT_NEAR(outer.top - area.top, area.bottom - outer.bottom, 1);
}

TEST_F(WindowLayout, TabControlFillsTheWindowWithThreePages) {
    HWND tabs = window_.Control(control::kTabControl);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(::GetParent(tabs), window_.Window().Handle());
    EXPECT_EQ(PlaceOnTabControl(tabs, tabs).right, 864);
    EXPECT_EQ(PlaceOnTabControl(tabs, tabs).bottom, 616);
    ASSERT_EQ(TabCtrl_GetItemCount(tabs), 3);
    const wchar_t* titles[] = {L"原创生成", L"使用说明", L"友情链接"};
    for (int page = 0; page < 3; ++page) {
        wchar_t title[32] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = title;
        item.cchTextMax = 32;
        TabCtrl_GetItem(tabs, page, &item);
        EXPECT_STREQ(title, titles[page]);
        RECT tab{};
        TabCtrl_GetItemRect(tabs, page, &tab);
        EXPECT_LE(tab.bottom, 32) << "the tabs must end above the topmost control";
    }
    EXPECT_EQ(TabCtrl_GetCurSel(tabs), 0);
    const LOGFONTW font = FontOf(tabs);
    EXPECT_EQ(font.lfHeight, -21);
    EXPECT_EQ(font.lfWeight, 700);
}

TEST_F(WindowLayout, EveryControlInItsPlaceWithItsTextAndFont) {
    HWND tabs = window_.Window().TabControl();
    for (const ControlCase& c : ControlTable()) {
        SCOPED_TRACE(std::string(c.name));
        HWND control = window_.Control(c.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(::GetParent(control), tabs);
        EXPECT_EQ(ClassOf(control), c.windowClass);
        const RECT place = PlaceOnTabControl(control, tabs);
        EXPECT_EQ(place.left, c.onTabControl.left);
        EXPECT_EQ(place.top, c.onTabControl.top);
        EXPECT_EQ(place.right, c.onTabControl.right);
        EXPECT_EQ(place.bottom, c.onTabControl.bottom);
        if (c.text) {
            EXPECT_EQ(WindowTextOf(control), *c.text);
        }
        EXPECT_TRUE(::IsWindowEnabled(control));
        const LOGFONTW font = FontOf(control);
        if (c.keepsLines) {
            EXPECT_LE(-font.lfHeight, c.fontPixels);
            EXPECT_GE(-font.lfHeight, c.fontPixels * 2 / 3) << "the characters shrank too far";
            RECT text{};
            ::SendMessageW(control, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
            const int height = text.bottom - text.top;
            HDC dc = ::GetDC(control);
            HGDIOBJ previous = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
            TEXTMETRICW metrics{};
            ::GetTextMetricsW(dc, &metrics);
            ::SelectObject(dc, previous);
            ::ReleaseDC(control, dc);
            EXPECT_LE(metrics.tmHeight * (height / c.fontPixels), height) << "the layout's lines do not fit";
        } else if (c.fontPixels > 0) {
            EXPECT_EQ(font.lfHeight, -c.fontPixels);
        }
        EXPECT_EQ(font.lfWeight, c.weight);
        EXPECT_EQ(std::wstring(font.lfFaceName), WindowFace());
    }
}

TEST_F(WindowLayout, TheFaceDrawsChinese) {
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
    EXPECT_LE(extent.cx, 600);
    EXPECT_LE(metrics.tmHeight - metrics.tmInternalLeading, 32);
    EXPECT_LE(-FontOf(contact).lfHeight, 37);
}

TEST_F(WindowLayout, PagesShowOnlyTheirOwnControls) {
    for (int page : {1, 2, 0}) {
        SCOPED_TRACE(page);
        window_.ClickTab(page);
        EXPECT_EQ(TabCtrl_GetCurSel(window_.Window().TabControl()), page);
        for (const ControlCase& c : ControlTable()) {
            SCOPED_TRACE(std::string(c.name));
            EXPECT_EQ(::IsWindowVisible(window_.Control(c.name)) != FALSE, c.page == page);
        }
    }
}

// Pixels of the window, at points on the tab control.
class WindowPixels {
public:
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
            for (int x = r.left; x < r.right; ++x) count += At(x, y) == rgb;
        }
        return count;
    }

private:
    Capture capture_;
    int dx_ = 0;
    int dy_ = 0;
};

std::uint32_t AsRgb(COLORREF colour) { return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour); }

TEST_F(WindowLayout, ColoursOfLabelsAndBoxes) {
    // 内容正在处理，请稍后！
    window_.Services().SetLabelCaption(control::kStatusLabel,
                                       "\xC4\xDA\xC8\xDD\xD5\xFD\xD4\xDA\xB4\xA6\xC0\xED\xA3\xAC\xC7\xEB\xC9\xD4\xBA\xF3\xA3\xA1");
    window_.Services().SetEditText(control::kReportBox, "98%");
    const std::uint32_t face = AsRgb(::GetSysColor(COLOR_BTNFACE));
    const WindowPixels pixels(window_.Window().Handle());
    EXPECT_GT(pixels.Count({680, 32, 848, 54}, 0xFF0000), 20) << "red status text";
    EXPECT_GT(pixels.Count({10, 562, 850, 606}, 0xFFFF00), 20) << "yellow report text";
    EXPECT_GT(pixels.Count({10, 562, 850, 606}, 0x000080), 10000) << "dark blue report background";
    EXPECT_EQ(pixels.At(9, 41), face) << "a label shows the window's background";
    EXPECT_EQ(pixels.At(430, 300), face) << "so does the page between the controls";
    EXPECT_EQ(pixels.At(200, 300), 0xFFFFFFu) << "white source box";
}

TEST_F(WindowLayout, UsagePageColoursAndPicture) {
    window_.ClickTab(1);
    const WindowPixels pixels(window_.Window().Handle());
    EXPECT_GT(pixels.Count({10, 42, 854, 182}, 0xFF5080), 50) << "pink usage text";
    const std::uint32_t face = AsRgb(::GetSysColor(COLOR_BTNFACE));
    // The picture at its natural size from the corner: 700 wide, so the box's right strip shows
    // the background; its top rows are the picture's own.
    EXPECT_EQ(pixels.Count({764, 282, 768, 608}, face), 4 * 326);
    HBITMAP picture = DecodeUsagePicture();
    ASSERT_NE(picture, nullptr);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ previous = ::SelectObject(dc, picture);
    for (POINT p : {POINT{0, 0}, POINT{350, 160}, POINT{699, 325}}) {
        EXPECT_EQ(pixels.At(64 + p.x, 282 + p.y), AsRgb(::GetPixel(dc, p.x, p.y))) << p.x << "," << p.y;
    }
    ::SelectObject(dc, previous);
    ::DeleteDC(dc);
    BITMAP size{};
    ::GetObjectW(picture, sizeof size, &size);
    EXPECT_EQ(size.bmWidth, 700);
    EXPECT_EQ(size.bmHeight, 594);
    ::DeleteObject(picture);
}

TEST_F(WindowLayout, LinksPaneShowsThePageOrItsAddress) {
    const LinksPane* links = window_.Window().Links();
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->Address(), L"http://127.0.0.1:8790/gg/you.html");
    // Where the control has an engine it shows the page; here (Wine without one) the fallback.
    EXPECT_EQ(links->ShowsFallback(), !HtmlEngineAvailable());
    if (!links->ShowsFallback()) return;
    HWND pane = links->Handle();
    EXPECT_EQ(WindowTextOf(::GetDlgItem(pane, kFallbackAddressId)), links->Address());
    window_.ClickTab(2);
    ::SendMessageW(::GetDlgItem(pane, kFallbackOpenButtonId), BM_CLICK, 0, 0);
    DispatchPendingMessages();
    ASSERT_EQ(window_.Dialogs().openedAddresses.size(), 1u);
    EXPECT_EQ(window_.Dialogs().openedAddresses[0], links->Address());
}

}  // namespace
}  // namespace seo::win32::testing
