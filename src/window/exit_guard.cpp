/*
 * Decides whether closing would lose work by checking the source box's text and the state's run
 * and batch flags, asking only then.
 */
#include "window/exit_guard.h"

#include <utility>

#include "generation/control_names.h"

namespace seo::window {

bool HoldsArticle(const Text& sourceText) {
    const std::size_t length = sourceText.size();
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(sourceText[i]);
        if (byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n') continue;
        // The full-width space, as a whole character.
        if (byte == 0xA1 && i + 1 < length && static_cast<unsigned char>(sourceText[i + 1]) == 0xA1) {
            ++i;
            continue;
        }
        return true;
    }
    return false;
}

// Any one of the three flags is enough to ask.
bool SomethingToLose(const WorkAtStake& work) { return work.articleTyped || work.runGoing || work.batchGoing; }

// The source box is read through the services, so the check uses the text as currently typed.
WorkAtStake CurrentWork(WindowServices& window, ProcessState& state) {
    WorkAtStake work;
    work.articleTyped = HoldsArticle(window.GetEditText(control::kSourceBox));
    work.runGoing = state.Status().RunGoing();
    work.batchGoing = state.Status().BatchGoing();
    return work;
}

ExitGuard::ExitGuard(WindowServices& window, ProcessState& state, std::function<bool()> askToExit)
    : window_(window), state_(state), askToExit_(std::move(askToExit)) {}

bool ExitGuard::MayClose() {
    // A close while the question is open is refused without re-reading the work.
    if (asking_) return false;
    if (!SomethingToLose(CurrentWork(window_, state_))) return true;
    asking_ = true;
    const bool exit = askToExit_();
    // The flag is cleared after the answer, so a later close, after "取消", asks again.
    asking_ = false;
    return exit;
}

}  // namespace seo::window
