// The window at the scale of the screen's DPI, whatever DPI the test runs at (SEO_EXPECTED_DPI
// says which one Wine was told): the client area and every control are the layout times the
// scale, every one-line text fits its box in the font it is drawn with, and a move to a monitor
// of another scale lays everything out anew. Leaves screenshot-win32-dpi<DPI>-<page>.png.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "generation/batch_progress.h"
#include "generation/control_names.h"
#include "win32/message_loop.h"
#include "win32/monitor_dpi.h"
#include "win32/wide_text.h"
#include "window/window_description.h"
#include "window/window_scale.h"
#include "window_capture.h"
#include "window_fixture.h"

namespace seo::win32::testing {
namespace {

using window::ControlDescription;
using window::ControlKind;

RECT PlaceOnTabControl(HWND control, HWND tabs) {
    RECT r{};
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, tabs, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

SIZE ClientSize(HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    return SIZE{client.right, client.bottom};
}

struct TextFit {
    SIZE extent{};
    int inkHeight = 0;
    SIZE box{};
    int fontPixels = 0;
};

// The control's text measured in the font it is drawn with, against its box.
TextFit MeasureText(HWND control) {
    TextFit fit;
    const std::wstring text = WindowTextOf(control);
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    LOGFONTW logical{};
    ::GetObjectW(font, sizeof logical, &logical);
    fit.fontPixels = -logical.lfHeight;
    HDC dc = ::GetDC(control);
    HGDIOBJ previous = ::SelectObject(dc, font);
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &fit.extent);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    fit.inkHeight = metrics.tmHeight - metrics.tmInternalLeading;
    ::SelectObject(dc, previous);
    ::ReleaseDC(control, dc);
    RECT client{};
    ::GetClientRect(control, &client);
    fit.box = SIZE{client.right, client.bottom};
    return fit;
}

// Every control at its place at the scale, to the pixel.
void ExpectLaidOutAt(WindowUnderTest& window, double scale) {
    HWND tabs = window.Window().TabControl();
    const window::Size client = window::Scaled(window::kClientSize, scale);
    const SIZE shown = ClientSize(window.Window().Handle());
    EXPECT_NEAR(shown.cx, client.width, 1);
    EXPECT_NEAR(shown.cy, client.height, 1);
    const SIZE tabsSize = ClientSize(tabs);
    EXPECT_EQ(tabsSize.cx, shown.cx) << "the tab control fills the window";
    EXPECT_EQ(tabsSize.cy, shown.cy);
    for (const ControlDescription& c : window::Controls()) {
        SCOPED_TRACE(std::string(c.name));
        const RECT place = PlaceOnTabControl(window.Control(c.name), tabs);
        const window::Rect expected = window::Scaled(c.place, scale);
        EXPECT_EQ(place.left, expected.left);
        EXPECT_EQ(place.top, expected.top);
        EXPECT_EQ(place.right, expected.Right());
        EXPECT_EQ(place.bottom, expected.Bottom());
    }
}

// Every one-line text in its box, measured with its font; the fonts the layout gives at the
// scale where the text needs no smaller one.
void ExpectTextsFit(WindowUnderTest& window, double scale) {
    for (const ControlDescription& c : window::Controls()) {
        if (c.kind != ControlKind::Label && c.kind != ControlKind::Button) continue;
        SCOPED_TRACE(std::string(c.name));
        const TextFit fit = MeasureText(window.Control(c.name));
        std::printf("%s: text %ld x %d in %ld x %ld, font %d px\n", std::string(c.name).c_str(), fit.extent.cx,
                    fit.inkHeight, fit.box.cx, fit.box.cy, fit.fontPixels);
        // A button's border takes a pixel or two of each side.
        const int border = c.kind == ControlKind::Button ? 4 : 0;
        EXPECT_LE(fit.extent.cx, fit.box.cx - border) << "wider than its box";
        EXPECT_LE(fit.inkHeight, fit.box.cy - border) << "taller than its box";
        const int scaledPixels = window::Scaled(c.font, scale).pixels;
        if (c.fitsBox) {
            EXPECT_LE(fit.fontPixels, scaledPixels);  // as small as the box needs
        } else if (c.kind == ControlKind::Label) {
            EXPECT_LE(fit.fontPixels, scaledPixels);
            EXPECT_GE(fit.fontPixels * 3, scaledPixels * 2) << "shrunk past two thirds";
        } else {
            EXPECT_EQ(fit.fontPixels, scaledPixels);
        }
    }
}

int ExpectedDpi() {
    const char* expected = std::getenv("SEO_EXPECTED_DPI");
    return expected ? std::atoi(expected) : 0;
}

class WindowAtScale : public ::testing::Test {
protected:
    void SetUp() override {
        // The longest caption the status line takes, so that its fit is checked too.
        window_.Services().SetLabelCaption(control::kStatusLabel, BatchDoneCaption(99999, 99999));
    }
    WindowUnderTest window_;
};

TEST_F(WindowAtScale, TheScreensDpiIsTheOneAsked) {
    const int dpi = DpiOfWindow(window_.Window().Handle());
    std::printf("DPI %d, scale %.4f, client %ld x %ld\n", dpi, window_.Window().Scale(),
                ClientSize(window_.Window().Handle()).cx, ClientSize(window_.Window().Handle()).cy);
    EXPECT_EQ(window_.Window().Dpi(), dpi);
    if (ExpectedDpi() != 0) {
        EXPECT_EQ(dpi, ExpectedDpi()) << "Wine was told another DPI";
    }
}

TEST_F(WindowAtScale, TheWindowIsAsLargeAsItsDpiAsksOrAsFitsTheWorkArea) {
    HWND main = window_.Window().Handle();
    const double wanted = window_.Window().Dpi() / 96.0;
    const double scale = window_.Window().Scale();
    RECT outer{}, area{};
    ::GetWindowRect(main, &outer);
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    EXPECT_LE(scale, wanted);
    EXPECT_GE(outer.left, area.left) << "every part of the window on the screen";
    EXPECT_GE(outer.top, area.top);
    EXPECT_LE(outer.right, area.right);
    EXPECT_LE(outer.bottom, area.bottom);
    if (scale < wanted) {
        // Lowered only as far as it had to be: it fills the work area's width or height.
        EXPECT_TRUE(outer.right - outer.left >= area.right - area.left - 2 ||
                    outer.bottom - outer.top >= area.bottom - area.top - 2);
    }
    ExpectLaidOutAt(window_, scale);
}

TEST_F(WindowAtScale, EveryOneLineTextFitsItsBox) { ExpectTextsFit(window_, window_.Window().Scale()); }

TEST_F(WindowAtScale, ScreenshotOfEveryPage) {
    window_.Services().SetEditText(control::kSourceBox, "\xD4\xAD\xCE\xC4\xA3\xBA\xCB\xD1\xCB\xF7\xD2\xFD\xC7\xE6\r\n");
    window_.Services().SetEditText(control::kResultBox, "\xB8\xC4\xD0\xB4\xA3\xBA\xCB\xD1\xCB\xF7\xD2\xFD\xC7\xE6\r\n");
    window_.Services().SetEditText(control::kReportBox, "\xD4\xAD\xB4\xB4\xB6\xC8 98%");
    const wchar_t* names[] = {L"generation", L"usage", L"links"};
    const std::wstring dpi = std::to_wstring(window_.Window().Dpi());
    for (int page = 0; page < 3; ++page) {
        window_.ClickTab(page);
        const Capture capture = CaptureWindow(window_.Window().Handle());
        RECT outer{};
        ::GetWindowRect(window_.Window().Handle(), &outer);
        EXPECT_EQ(capture.width, outer.right - outer.left);
        const std::wstring file = L"screenshot-win32-dpi" + dpi + L"-" + names[page] + L".png";
        EXPECT_TRUE(WritePng(capture, file)) << page;
    }
}

// The system tells a window that moved to a monitor of another DPI, suggesting where it goes.
void MoveToDpi(WindowUnderTest& window, int dpi) {
    RECT outer{};
    ::GetWindowRect(window.Window().Handle(), &outer);
    ::SendMessageW(window.Window().Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&outer));
    DispatchPendingMessages();
}

TEST_F(WindowAtScale, FollowsAMoveToAMonitorOfAnotherScaleAndBack) {
    const int own = window_.Window().Dpi();
    const double ownScale = window_.Window().Scale();
    for (int dpi : {120, 144, 72, own}) {
        SCOPED_TRACE(dpi);
        MoveToDpi(window_, dpi);
        EXPECT_EQ(window_.Window().Dpi(), dpi);
        EXPECT_LE(window_.Window().Scale(), dpi / 96.0);
        ExpectLaidOutAt(window_, window_.Window().Scale());
        ExpectTextsFit(window_, window_.Window().Scale());
    }
    EXPECT_EQ(window_.Window().Scale(), ownScale) << "back where it started";
}

}  // namespace
}  // namespace seo::win32::testing
