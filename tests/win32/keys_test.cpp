// The keys as the user presses them: Esc ends the window from anywhere, Tab moves the focus,
// Enter makes a new line only in a multi-line box, the pass-count box takes digits and "-".
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "generation/control_names.h"
#include "win32/control_behaviour.h"
#include "win32/message_loop.h"
#include "window_fixture.h"

namespace seo::win32::testing {
namespace {

// A key as the keyboard delivers it: through the thread's queue, so the window's own key
// handling sees it before the control does; the loop's translation makes its character.
void PressKey(HWND target, WPARAM key) {
    const UINT scan = ::MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    ::PostMessageW(target, WM_KEYDOWN, key, 1 | (scan << 16));
    ::PostMessageW(target, WM_KEYUP, key, 1 | (scan << 16) | (1u << 30) | (1u << 31));
    DispatchPendingMessages();
}

void Type(HWND target, const std::wstring& text) {
    for (wchar_t c : text) ::PostMessageW(target, WM_CHAR, c, 1);
    DispatchPendingMessages();
}

class WindowKeys : public ::testing::Test {
protected:
    WindowUnderTest window_;
};

TEST_F(WindowKeys, EscapeInAnEditBoxWithAnArticleEndsTheWindow) {
    HWND source = window_.Control(control::kSourceBox);
    ::SetFocus(source);
    Type(source, L"未保存的文章");
    PressKey(source, VK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return window_.Window().Handle() == nullptr; }));
    MSG quit{};
    EXPECT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "closing ends the program's loop";
}

TEST_F(WindowKeys, TabMovesTheFocusOutOfAMultiLineBox) {
    HWND source = window_.Control(control::kSourceBox);
    ::SetFocus(source);
    PressKey(source, VK_TAB);
    EXPECT_NE(::GetFocus(), source);
    EXPECT_EQ(WindowTextOf(source), L"");
}

TEST_F(WindowKeys, EnterMakesANewLineInAMultiLineBox) {
    HWND source = window_.Control(control::kSourceBox);
    ::SetFocus(source);
    Type(source, L"甲");
    PressKey(source, VK_RETURN);
    Type(source, L"乙");
    EXPECT_EQ(window_.Services().GetEditText(control::kSourceBox), "\xBC\xD7\r\n\xD2\xD2");  // 甲 CR LF 乙
    EXPECT_EQ(::GetFocus(), source);
}

TEST_F(WindowKeys, EnterElsewhereNeitherMovesTheFocusNorPressesAButton) {
    HWND passes = window_.Control(control::kPassCountBox);
    ::SetFocus(passes);
    PressKey(passes, VK_RETURN);
    EXPECT_EQ(::GetFocus(), passes);
    EXPECT_EQ(WindowTextOf(passes), L"1");
    HWND import = window_.Control(control::kImportFilesButton);
    ::SetFocus(import);
    PressKey(import, VK_RETURN);
    EXPECT_TRUE(window_.Dialogs().fileDialogs.empty()) << "Enter pressed the focused button";
    EXPECT_EQ(::GetFocus(), import);
}

struct TypedCase {
    const wchar_t* typed;
    const wchar_t* shown;
};
constexpr TypedCase kTypedTable[] = {
    {L"12", L"12"}, {L"-3", L"-3"}, {L"abc", L""}, {L"1a2b", L"12"}, {L"中文", L""}, {L" +.", L""}, {L"0-0", L"0-0"},
};

TEST_F(WindowKeys, PassCountTakesOnlyDigitsAndMinusWhenTyped) {
    HWND passes = window_.Control(control::kPassCountBox);
    ::SetFocus(passes);
    for (const TypedCase& c : kTypedTable) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.typed)));
        ::SetWindowTextW(passes, L"");
        Type(passes, c.typed);
        EXPECT_EQ(WindowTextOf(passes), c.shown);
    }
    // Control keys still work.
    ::SetWindowTextW(passes, L"");
    Type(passes, L"12");
    Type(passes, L"\b");
    EXPECT_EQ(WindowTextOf(passes), L"1");
}

TEST_F(WindowKeys, PassCountTakesPastedTextUnfiltered) {
    HWND passes = window_.Control(control::kPassCountBox);
    ASSERT_TRUE(::OpenClipboard(window_.Window().Handle()));
    ::EmptyClipboard();
    const wchar_t pasted[] = L"abc";
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, sizeof pasted);
    std::memcpy(::GlobalLock(memory), pasted, sizeof pasted);
    ::GlobalUnlock(memory);
    ::SetClipboardData(CF_UNICODETEXT, memory);
    ::CloseClipboard();
    ::SetWindowTextW(passes, L"");
    ::SendMessageW(passes, WM_PASTE, 0, 0);
    EXPECT_EQ(WindowTextOf(passes), L"abc");
}

TEST(PassCountFilter, CharactersTable) {
    for (wchar_t c = L'0'; c <= L'9'; ++c) EXPECT_TRUE(PassCountAccepts(c));
    for (wchar_t c : {L'-', L'\b', L'\x16', L'\x03', L'\x18', L'\x1A'}) EXPECT_TRUE(PassCountAccepts(c)) << int(c);
    for (wchar_t c : {L'a', L'Z', L' ', L'+', L'.', wchar_t{0x80}, L'０', L'中'}) EXPECT_FALSE(PassCountAccepts(c)) << int(c);
}

}  // namespace
}  // namespace seo::win32::testing
