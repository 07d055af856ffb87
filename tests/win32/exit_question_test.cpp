// Ending with work at stake: each way of closing asks exactly when an article is typed or a
// run or a batch is going; "取消" keeps the window as it was, "退出" closes it. The real question
// names its answers, and Esc in it answers "取消".
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "generation/batch_progress.h"
#include "generation/control_names.h"
#include "win32/message_loop.h"
#include "window_fixture.h"

namespace seo::win32::testing {
namespace {

// Posts a key-down and a key-up for Esc. Both carry a repeat count of 1 and the scan code in bits
// 16–23; the key-up also sets bit 30 (key was down) and bit 31 (being released). Nothing happens
// until the test's loop dispatches them.
void PressEscape(HWND target) {
    const UINT scan = ::MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC);
    ::PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, 1 | (scan << 16));
    ::PostMessageW(target, WM_KEYUP, VK_ESCAPE, 1 | (scan << 16) | (1u << 30) | (1u << 31));
}

struct CloseWay {
    const char* name;
    void (*close)(WindowUnderTest& window);
};

// Each of the four ways only posts messages, so the window closes, or asks first, while the test
// pumps messages.
const CloseWay kCloseWays[] = {
    {"Esc in the article box", [](WindowUnderTest& window) { PressEscape(window.Control(control::kSourceBox)); }},
    {"Esc on a button", [](WindowUnderTest& window) { PressEscape(window.Control(control::kGenerateButton)); }},
    {"the frame's close button",
     [](WindowUnderTest& window) { ::PostMessageW(window.Window().Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
    {"WM_CLOSE", [](WindowUnderTest& window) { ::PostMessageW(window.Window().Handle(), WM_CLOSE, 0, 0); }},
};

// `prepare` gives what must stay alive while the window is closed (a batch), or nothing.
struct StakeCase {
    const char* name;
    std::function<std::shared_ptr<void>(WindowUnderTest&)> prepare;
    // Whether this case must raise the exit question before the window closes.
    bool asks;
};

// Three cases must close without asking, including a box holding only blanks and U+3000. Three
// must ask: an article, a run, or a batch.
const StakeCase kStakeTable[] = {
    {"nothing typed", [](WindowUnderTest&) { return std::shared_ptr<void>(); }, false},
    {"only blanks and line breaks",
     [](WindowUnderTest& window) {
         ::SetWindowTextW(window.Control(control::kSourceBox), L"  \r\n\t\r\n\u3000");
         return std::shared_ptr<void>();
     },
     false},
    {"the other boxes filled",
     [](WindowUnderTest& window) {
         ::SetWindowTextW(window.Control(control::kResultBox), L"结果");
         ::SetWindowTextW(window.Control(control::kPassCountBox), L"7");
         return std::shared_ptr<void>();
     },
     false},
    {"an article typed",
     [](WindowUnderTest& window) {
         HWND source = window.Control(control::kSourceBox);
         ::SetFocus(source);
         // The text arrives as WM_CHAR messages, unlike the cases that set text directly. They are
         // dispatched before returning, so the box holds the article when the close is posted.
         for (wchar_t c : std::wstring(L"未保存的文章")) ::PostMessageW(source, WM_CHAR, c, 1);
         DispatchPendingMessages();
         return std::shared_ptr<void>();
     },
     true},
    {"a run going",
     [](WindowUnderTest& window) {
         window.State().Status().RunStarted();
         return std::shared_ptr<void>();
     },
     true},
    {"a batch going",
     [](WindowUnderTest& window) {
         // The batch is kept alive through the returned pointer for as long as `keep` lives in the
         // test.
         return std::shared_ptr<void>(
             BatchProgress::Start(window.Services(), window.State().Status(), 2, NativePath()));
     },
     true},
};

// Runs every pairing of 4 ways and 6 cases, 24 in all, each with a fresh window.
TEST(WindowExitQuestion, EachWayOfClosingAsksOnlyWithWorkAtStake) {
    for (const CloseWay& way : kCloseWays) {
        for (const StakeCase& c : kStakeTable) {
            SCOPED_TRACE(std::string(way.name) + ", " + c.name);
            WindowUnderTest window;
            const std::shared_ptr<void> keep = c.prepare(window);
            const std::wstring article = window.TextOf(control::kSourceBox);
            // The first question is answered false (stay) and the second true (close).
            window.Dialogs().exitAnswers = {false, true};
            way.close(window);
            if (!c.asks) {
                EXPECT_TRUE(PumpUntil([&] { return window.Window().Handle() == nullptr; }));
                EXPECT_EQ(window.Dialogs().exitQuestions, 0);
                continue;
            }
            EXPECT_TRUE(PumpUntil([&] { return window.Dialogs().exitQuestions == 1; }));
            // Dispatches what the answer left queued, so a close that wrongly followed "stay"
            // would already have happened.
            DispatchPendingMessages();
            ASSERT_NE(window.Window().Handle(), nullptr) << "closed though the answer was 取消";
            EXPECT_EQ(window.TextOf(control::kSourceBox), article);
            // The same way a second time meets the second answer, true, which closes the window.
            way.close(window);
            EXPECT_TRUE(PumpUntil([&] { return window.Window().Handle() == nullptr; }));
            EXPECT_EQ(window.Dialogs().exitQuestions, 2);
            MSG quit{};
            // Peeks without removing, only to see that closing posted WM_QUIT.
            EXPECT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "closing ends the loop";
        }
    }
}

TEST(WindowExitQuestion, TheRealQuestionNamesItsAnswersAndEscCancels) {
    WindowUnderTest window;
    // With realExitQuestion set, a real modal question opens, and WhenModalOpens hands it to the
    // callback.
    window.Dialogs().realExitQuestion = true;
    ::SetWindowTextW(window.Control(control::kSourceBox), L"未保存的文章");
    std::wstring title, text, exitText, stayText;
    bool answered = false;
    WhenModalOpens(window, [&](HWND question) {
        title = WindowTextOf(question);
        text = StaticTextsOf(question);
        exitText = WindowTextOf(::GetDlgItem(question, IDOK));
        stayText = WindowTextOf(::GetDlgItem(question, IDCANCEL));
        Screenshot(question, L"screenshot-exit-question.png");
        PressEscape(question);
        answered = true;
    });
    PressEscape(window.Control(control::kSourceBox));
    // Waits until the callback has run, the question was counted once and the main window owns no
    // window any more, meaning the modal has gone.
    ASSERT_TRUE(PumpUntil([&] { return answered && window.Dialogs().exitQuestions == 1 && !OwnedWindow(window.Window().Handle()); }));
    DispatchPendingMessages();
    EXPECT_EQ(title, L"信息：");
    EXPECT_NE(text.find(L"确定要退出吗？"), std::wstring::npos) << text;
    EXPECT_EQ(exitText, L"退出");
    EXPECT_EQ(stayText, L"取消");
    ASSERT_NE(window.Window().Handle(), nullptr) << "Esc in the question closed the window";
    EXPECT_EQ(window.TextOf(control::kSourceBox), L"未保存的文章");

    // The second question is answered by posting the BN_CLICKED command its IDOK button would
    // send.
    WhenModalOpens(window, [](HWND question) {
        ::PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(question, IDOK)));
    });
    PressEscape(window.Control(control::kSourceBox));
    EXPECT_TRUE(PumpUntil([&] { return window.Window().Handle() == nullptr; }));
    EXPECT_EQ(window.Dialogs().exitQuestions, 2);
}

}  // namespace
}  // namespace seo::win32::testing
