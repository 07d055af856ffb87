// Pictures of every page under the window system these tests run on, for a person to look at:
// screenshot-win32-<page>.png in the working folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "generation/control_names.h"
#include "window_capture.h"
#include "window_fixture.h"

namespace seo::win32::testing {
namespace {

TEST(WindowScreenshots, EveryPage) {
    WindowUnderTest window;
    // The first page as it looks after a run: a caption and texts in every box.
    window.Services().SetEditText(control::kSourceBox, "\xD4\xAD\xCE\xC4\xA3\xBA\xCB\xD1\xCB\xF7\xD2\xFD\xC7\xE6\r\n");
    window.Services().SetEditText(control::kResultBox, "\xB8\xC4\xD0\xB4\xA3\xBA\xCB\xD1\xCB\xF7\xD2\xFD\xC7\xE6\r\n");
    window.Services().SetLabelCaption(control::kStatusLabel, "\xC5\xFA\xC1\xBF\xB4\xA6\xC0\xED\xD6\xD0\xA3\xBA" "3/10");
    window.Services().SetEditText(control::kReportBox, "\xD4\xAD\xB4\xB4\xB6\xC8 98%");
    const wchar_t* names[] = {L"generation", L"usage", L"links"};
    for (int page = 0; page < 3; ++page) {
        window.ClickTab(page);
        const Capture capture = CaptureWindow(window.Window().Handle());
        ASSERT_GT(capture.width, 0);
        const std::wstring file = std::wstring(L"screenshot-win32-") + names[page] + L".png";
        EXPECT_TRUE(WritePng(capture, file)) << page;
        EXPECT_NE(::GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

}  // namespace
}  // namespace seo::win32::testing
