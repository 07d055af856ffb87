// The keys as the user presses them: Esc ends the window from anywhere (asking first with an
// article typed), Tab moves the focus round the tab strip and the page's controls, Ctrl+Tab,
// Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp switch pages, Enter makes a new line in a multi-line
// box and presses a focused button, Ctrl+A selects all in every edit box, the pass-count box
// takes digits and "-".
#include <windows.h>

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>

#include "generation/control_names.h"
#include "win32/control_behaviour.h"
#include "win32/message_loop.h"
#include "window/window_description.h"
#include "window_fixture.h"

namespace seo::win32::testing {
namespace {

// A key as the keyboard delivers it: through the thread's queue, so the window's own key
// handling sees it before the control does; the loop's translation makes its character.
void PressKey(HWND target, WPARAM key) {
    // A real keystroke carries a repeat count of 1 in the low word of lParam and the scan code in
    // bits 16 to 23. The key-up also sets bit 30 (the key was down) and bit 31 (it is being
    // released). With these bits the window's own key handling and TranslateMessage treat the
    // posted pair like a press from the keyboard.
    const UINT scan = ::MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    ::PostMessageW(target, WM_KEYDOWN, key, 1 | (scan << 16));
    ::PostMessageW(target, WM_KEYUP, key, 1 | (scan << 16) | (1u << 30) | (1u << 31));
    // Posting only queues the messages; dispatching them here lets each press take effect before
    // the caller checks the result.
    DispatchPendingMessages();
}

// The key pressed while the modifiers are held, as the thread's key state says.
void PressKeyWith(std::initializer_list<int> modifiers, HWND target, WPARAM key) {
    // The thread's current key state is kept whole so it can be put back afterwards. The window
    // reads modifiers from this same state while it handles the posted messages.
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    BYTE held[256];
    std::memcpy(held, keys, sizeof held);
    // The high bit (0x80) marks a key as down in the state table. Only the copy changes, so the
    // saved table stays as it was.
    for (int modifier : modifiers) held[modifier] = 0x80;
    ::SetKeyboardState(held);
    // PressKey dispatches the posted messages before returning. The handlers therefore run while
    // the modifiers still read as held. Restoring the state before this call would make Ctrl and
    // Shift look released.
    PressKey(target, key);
    ::SetKeyboardState(keys);
}

// Characters go straight in as WM_CHAR and skip key translation. Each one reaches the control as
// written, control characters such as "\b" included.
void Type(HWND target, const std::wstring& text) {
    for (wchar_t c : text) ::PostMessageW(target, WM_CHAR, c, 1);
    DispatchPendingMessages();
}

// The fixture builds a fresh window for each test and tears it down after it, so focus, page and
// text never carry over between tests.
class WindowKeys : public ::testing::Test {
protected:
    WindowUnderTest window_;
};

TEST_F(WindowKeys, EscapeInAnEditBoxWithAnArticleAsksThenEndsTheWindow) {
    HWND source = window_.Control(control::kSourceBox);
    ::SetFocus(source);
    Type(source, L"未保存的文章");
    // Queues the answer to the exit question; true lets the close go ahead.
    window_.Dialogs().exitAnswers = {true};
    PressKey(source, VK_ESCAPE);
    // The window counts as gone once its handle reads null. The test waits for this through the
    // message pump instead of checking at once.
    EXPECT_TRUE(PumpUntil([&] { return window_.Window().Handle() == nullptr; }));
    EXPECT_EQ(window_.Dialogs().exitQuestions, 1);
    MSG quit{};
    // PM_NOREMOVE only looks at the queue, so WM_QUIT stays there for the program's own loop.
    EXPECT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "closing ends the program's loop";
}

// The pass-count box already shows "1" (see the Enter test below), so this also shows that its
// text does not count as a typed article.
TEST_F(WindowKeys, EscapeWithNothingTypedEndsTheWindowWithoutAsking) {
    HWND passes = window_.Control(control::kPassCountBox);
    ::SetFocus(passes);
    PressKey(passes, VK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return window_.Window().Handle() == nullptr; }));
    EXPECT_EQ(window_.Dialogs().exitQuestions, 0);
}

// The name is used only for the trace. step is +1 for the next page and -1 for the previous one.
struct PageKey {
    const char* name;
    std::initializer_list<int> modifiers;
    WPARAM key;
    int step;
};

const PageKey kPageKeys[] = {
    {"Ctrl+Tab", {VK_CONTROL}, VK_TAB, 1},
    {"Ctrl+Shift+Tab", {VK_CONTROL, VK_SHIFT}, VK_TAB, -1},
    {"Ctrl+PgDn", {VK_CONTROL}, VK_NEXT, 1},
    {"Ctrl+PgUp", {VK_CONTROL}, VK_PRIOR, -1},
};

// From the article box and then from the tab strip, each key steps one page and wraps; the
// shown page's controls are the ones shown.
TEST_F(WindowKeys, PageKeysSwitchPagesFromAnywhereRoundTheEnds) {
    HWND tabs = window_.Window().TabControl();
    HWND source = window_.Control(control::kSourceBox);
    const int pages = static_cast<int>(std::size(window::kPageTitles));
    ASSERT_EQ(TabCtrl_GetItemCount(tabs), pages);
    for (const PageKey& key : kPageKeys) {
        SCOPED_TRACE(key.name);
        window_.Window().ShowPage(0);
        ::SetFocus(source);
        int expected = 0;
        // pages + 1 presses go once round the strip and one page further, so the wrap at the end
        // is crossed in either direction.
        for (int press = 0; press < pages + 1; ++press) {
            // The focus is read again for each press. After the first press it sits on the tab
            // strip (checked below), so the later presses start from there.
            PressKeyWith(key.modifiers, ::GetFocus(), key.key);
            // Adding pages keeps the sum from going negative for step -1. With three pages, going
            // back from page 0 gives (0 - 1 + 3) % 3 = 2, the last page.
            expected = (expected + key.step + pages) % pages;
            EXPECT_EQ(TabCtrl_GetCurSel(tabs), expected) << "press " << press;
            EXPECT_EQ(::GetFocus(), tabs);
            // The article box belongs to page 0 only, so it shows exactly when page 0 is selected.
            EXPECT_EQ(::IsWindowVisible(source) != FALSE, expected == 0);
        }
        // None of the page keys typed a character into the article box, Tab included.
        EXPECT_EQ(WindowTextOf(source), L"");
    }
}

TEST_F(WindowKeys, TabReachesTheTabStripWhereArrowsSwitchPages) {
    HWND tabs = window_.Window().TabControl();
    HWND source = window_.Control(control::kSourceBox);
    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "Shift+Tab" : "Tab");
        window_.Window().ShowPage(0);
        ::SetFocus(source);
        bool reached = false;
        // Forty presses is only a bound, so a focus cycle that never reaches the strip fails the
        // assert instead of looping forever.
        for (int press = 0; press < 40 && !reached; ++press) {
            if (backwards) {
                PressKeyWith({VK_SHIFT}, ::GetFocus(), VK_TAB);
            } else {
                PressKey(::GetFocus(), VK_TAB);
            }
            reached = ::GetFocus() == tabs;
        }
        ASSERT_TRUE(reached);
        PressKey(tabs, VK_RIGHT);
        EXPECT_EQ(TabCtrl_GetCurSel(tabs), 1);
        EXPECT_FALSE(::IsWindowVisible(source));
        PressKey(tabs, VK_LEFT);
        EXPECT_EQ(TabCtrl_GetCurSel(tabs), 0);
        EXPECT_TRUE(::IsWindowVisible(source));
        // From the strip Tab goes on to the page's first control, and back.
        PressKey(tabs, VK_TAB);
        EXPECT_EQ(::GetFocus(), source);
        PressKeyWith({VK_SHIFT}, source, VK_TAB);
        EXPECT_EQ(::GetFocus(), tabs);
    }
}

// A multi-line box would otherwise take Tab as text; the empty text shows nothing was inserted.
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
    // GetEditText returns bytes rather than wide text, so the expected value is written as bytes,
    // with the two characters on either side of the CR LF that Enter adds.
    EXPECT_EQ(window_.Services().GetEditText(control::kSourceBox), "\xBC\xD7\r\n\xD2\xD2");  // 甲 CR LF 乙
    EXPECT_EQ(::GetFocus(), source);
}

TEST_F(WindowKeys, EnterInTheSingleLineBoxNeitherMovesTheFocusNorPressesAButton) {
    HWND passes = window_.Control(control::kPassCountBox);
    ::SetFocus(passes);
    PressKey(passes, VK_RETURN);
    EXPECT_EQ(::GetFocus(), passes);
    // The box's starting "1" is unchanged, so Enter typed nothing into it.
    EXPECT_EQ(WindowTextOf(passes), L"1");
    // No recorded dialog of either sort means Enter did not press any button.
    EXPECT_TRUE(window_.Dialogs().fileDialogs.empty());
    EXPECT_TRUE(window_.Dialogs().folderInstructions.empty());
}

// Enter presses the focused button, as Space does; a held Enter presses it once.
TEST_F(WindowKeys, EnterOnAFocusedButtonPressesIt) {
    HWND import = window_.Control(control::kImportFilesButton);
    ::SetFocus(import);
    PressKey(import, VK_RETURN);
    EXPECT_EQ(window_.Dialogs().fileDialogs.size(), 1u);
    EXPECT_EQ(::GetFocus(), import);
    const UINT scan = ::MapVirtualKeyW(VK_RETURN, MAPVK_VK_TO_VSC);
    ::PostMessageW(import, WM_KEYDOWN, VK_RETURN, 1 | (scan << 16) | (1u << 30));  // auto-repeat
    DispatchPendingMessages();
    EXPECT_EQ(window_.Dialogs().fileDialogs.size(), 1u);
    HWND folder = window_.Control(control::kChooseSaveDirButton);
    ::SetFocus(folder);
    PressKey(folder, VK_RETURN);
    EXPECT_EQ(window_.Dialogs().folderInstructions.size(), 1u);
    // Space presses the same button a second time, so the count goes from 1 to 2.
    PressKey(folder, VK_SPACE);
    EXPECT_EQ(window_.Dialogs().folderInstructions.size(), 2u);
}

TEST_F(WindowKeys, CtrlASelectsAllInEveryEditBox) {
    for (const window::ControlDescription& c : window::Controls()) {
        if (c.kind != window::ControlKind::SingleLineEdit && c.kind != window::ControlKind::MultiLineEdit) continue;
        SCOPED_TRACE(::testing::PrintToString(std::string(c.name)));
        HWND box = window_.Control(c.name);
        ASSERT_NE(box, nullptr);
        // The box's page is shown first, so the box is visible when it takes the focus.
        window_.Window().ShowPage(c.page);
        // The single-line text uses only characters the pass-count filter accepts. The multi-line
        // text includes CR LF, which counts as two characters in the length checked below.
        const std::wstring text = c.kind == window::ControlKind::SingleLineEdit ? L"12-34" : L"甲乙\r\n丙丁 abc";
        ::SetWindowTextW(box, text.c_str());
        ::SetFocus(box);
        ::SendMessageW(box, EM_SETSEL, 0, 0);
        PressKeyWith({VK_CONTROL}, box, 'A');
        // The starting values are the wrong way round, so a box that does not answer EM_GETSEL
        // fails the checks.
        DWORD start = 1, end = 0;
        ::SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 0u);
        // For "12-34" the selection must run from 0 to 5, one position per wchar_t.
        EXPECT_EQ(end, static_cast<DWORD>(text.size()));
        // Translation turns Ctrl+A into a control character. The unchanged text shows it was not
        // inserted.
        EXPECT_EQ(WindowTextOf(box), text) << "Ctrl+A typed into the box";
    }
}

struct TypedCase {
    const wchar_t* typed;
    const wchar_t* shown;
};
// Each string is typed one character at a time, and the box keeps only accepted characters. For
// example, "1a2b" keeps the 1 and the 2 and shows "12".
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
    // Backspace passes the filter and deletes the last digit: "12" becomes "1".
    Type(passes, L"\b");
    EXPECT_EQ(WindowTextOf(passes), L"1");
}

TEST_F(WindowKeys, PassCountTakesPastedTextUnfiltered) {
    HWND passes = window_.Control(control::kPassCountBox);
    ASSERT_TRUE(::OpenClipboard(window_.Window().Handle()));
    ::EmptyClipboard();
    const wchar_t pasted[] = L"abc";
    // The clipboard takes movable global memory. sizeof includes the terminating null that
    // CF_UNICODETEXT text needs. Once SetClipboardData succeeds the system owns the memory, so the
    // test does not free it.
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, sizeof pasted);
    std::memcpy(::GlobalLock(memory), pasted, sizeof pasted);
    ::GlobalUnlock(memory);
    ::SetClipboardData(CF_UNICODETEXT, memory);
    ::CloseClipboard();
    ::SetWindowTextW(passes, L"");
    ::SendMessageW(passes, WM_PASTE, 0, 0);
    // A paste does not arrive as WM_CHAR messages, so the letters get past the filter that typing
    // goes through.
    EXPECT_EQ(WindowTextOf(passes), L"abc");
}

TEST(PassCountFilter, CharactersTable) {
    for (wchar_t c = L'0'; c <= L'9'; ++c) EXPECT_TRUE(PassCountAccepts(c));
    // Besides backspace, four other control characters pass the filter.
    for (wchar_t c : {L'-', L'\b', L'\x16', L'\x03', L'\x18', L'\x1A'}) EXPECT_TRUE(PassCountAccepts(c)) << int(c);
    // Only the ASCII digits count: a full-width digit and a Chinese character are refused, like
    // letters and punctuation.
    for (wchar_t c : {L'a', L'Z', L' ', L'+', L'.', wchar_t{0x80}, L'０', L'中'}) EXPECT_FALSE(PassCountAccepts(c)) << int(c);
}

}  // namespace
}  // namespace seo::win32::testing
