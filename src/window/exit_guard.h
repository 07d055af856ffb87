#pragma once
// Ending the program with work at stake: one stray key (Esc) or a close of the window must not
// throw away a typed article, a generation run or a batch under way. With any of them the
// user is asked first; with none the program ends at once, as before.
#include <functional>
#include <string_view>

#include "generation/process_state.h"
#include "generation/window_services.h"
#include "text/types.h"

namespace seo::window {

struct WorkAtStake {
    bool articleTyped = false;
    bool runGoing = false;
    bool batchGoing = false;
};

// Whether the source box's text (code page 936) holds anything but blanks and line breaks.
bool HoldsArticle(const Text& sourceText);

bool SomethingToLose(const WorkAtStake& work);

// Window thread: what the window and the state hold now.
WorkAtStake CurrentWork(WindowServices& window, ProcessState& state);

// The question and its two answers (UTF-8), in a box titled as the program's messages are.
inline constexpr std::string_view kExitQuestion = "确定要退出吗？";
inline constexpr std::string_view kExitAnswer = "退出";
inline constexpr std::string_view kStayAnswer = "取消";

// Decides, for each request to close the window, whether it may close. `askToExit` shows the
// question modally and answers true for "退出"; it runs the window's messages meanwhile, so a
// second request to close (another Esc, the close button) may come while it is open: that one
// is refused, and the open question decides. The window and the state must outlive the guard.
class ExitGuard {
public:
    ExitGuard(WindowServices& window, ProcessState& state, std::function<bool()> askToExit);

    // Window thread.
    bool MayClose();

private:
    WindowServices& window_;
    ProcessState& state_;
    std::function<bool()> askToExit_;
    bool asking_ = false;
};

}  // namespace seo::window
