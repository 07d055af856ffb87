/*
 * Runs the generate button's chain of rewrite passes. The window-thread handler reads the article
 * and the pass count and rejects a count below one. It then greys the button and hands a closure
 * to a worker thread, or runs that closure in place when no thread starts. RunPasses sends each
 * pass's text to the service, feeds each good answer into the next pass, and stops at the first
 * failure. Captions and the final outcome go back to the window thread through PostToWindow, where
 * ShowOutcome fills the boxes, ends the run on the status board and enables the button again.
 */
#include "generation/article_generation.h"

#include <memory>

#include "encoding/code_page.h"
#include "generation/control_names.h"
#include "generation/service_answer.h"
#include "generation/service_exchange.h"
#include "generation/service_protocol.h"
#include "generation/system_texts.h"
#include "json/json_document.h"
#include "text/text_ops.h"

namespace seo {
namespace {

// Window thread only: it runs from the closure that the worker posts, or straight after the run
// when there was no thread.
void ShowOutcome(WindowServices& window, StatusBoard& board, const RunOutcome& outcome) {
    // Nothing good came back: the boxes stay empty, as a run that failed at once always left them.
    window.SetEditText(control::kReportBox, outcome.completedPasses > 0 ? outcome.report : Text());
    window.SetEditText(control::kResultBox, outcome.completedPasses > 0 ? UnfoldLineBreaks(outcome.text) : Text());
    board.RunEnded(RunOutcomeDetails(outcome));
    window.SetLabelCaption(control::kStatusLabel, RunOutcomeCaption(outcome));
    window.SetButtonEnabled(control::kGenerateButton, true);
}

}  // namespace

RunOutcome RunPasses(const Text& endpoint, const Text& foldedArticle, int passes, const ExchangeControl& exchange,
                     const std::function<void(int pass)>& passStarting,
                     const std::function<void(int pass, const ServiceAnswer& answer)>& passEnded) {
    RunOutcome outcome;
    outcome.passes = passes;
    // One document serves every pass and is destroyed once after the loop, whether the loop
    // finished or broke.
    JsonDocument document = JsonDocument::Create();
    // Only the text carries from pass to pass; each pass encodes and signs it anew.
    Text source = foldedArticle;
    // The counter is 64-bit so that a pass count of INT_MAX still ends: an int counter would
    // overflow on its last increment.
    for (std::int64_t pass = 1; pass <= passes; ++pass) {
        if (passStarting) passStarting(static_cast<int>(pass));
        const Text payload = EncodePayload(source);
        ServiceAnswer answer =
            ReadServiceAnswer(RewriteRequest(endpoint, BuildRewriteBody(payload, SignPayload(payload)), exchange), document);
        // Counts from every pass add up, including the pass that failed.
        outcome.unrepresentable += answer.unrepresentable;
        if (passEnded) passEnded(static_cast<int>(pass), answer);
        if (!answer.Ok()) {
            // Later passes would send nothing worth sending.
            outcome.failedPass = static_cast<int>(pass);
            outcome.failure = std::move(answer);
            break;
        }
        // For example, with 3 passes and a failure on pass 2, completedPasses is 1, failedPass is
        // 2, and text and report come from pass 1.
        outcome.completedPasses = static_cast<int>(pass);
        outcome.report = std::move(answer.report);
        outcome.text = std::move(answer.text);
        source = outcome.text;
    }
    document.Destroy();
    return outcome;
}

void OnGenerateClicked(WindowServices& window, ProcessState& state, const Text& endpoint) {
    StatusBoard& board = state.Status();
    if (board.RunGoing()) return;  // a click queued before the button was greyed out
    board.RunStarted();
    window.SetButtonEnabled(control::kGenerateButton, false);
    window.SetLabelCaption(control::kStatusLabel, texts::kBusyCaption);
    window.PumpingWait(100);
    window.SetEditText(control::kResultBox, Text());

    UnrepresentableCount lost;
    const Text article = FoldLineBreaks(window.GetEditText(control::kSourceBox));
    // Read straight after the source box, so it counts only what the article lost.
    const std::size_t lostInArticle = lost.Characters();
    const Text passCountText = window.GetEditText(control::kPassCountBox);
    const std::int32_t passes = ToInteger(passCountText);
    // Zero or a negative count ends the click at once; the result box has already been emptied.
    if (passes < 1) {
        window.SetEditText(control::kReportBox, Text());
        board.RunEnded(BadPassCountDetails(passCountText));
        window.SetLabelCaption(control::kStatusLabel, BadPassCountCaption());
        window.SetButtonEnabled(control::kGenerateButton, true);
        return;
    }

    const ExchangeControl exchange = state.Exchange();
    // The worker reaches the window and board through these pointers, so both must outlive it.
    WindowServices* const w = &window;
    StatusBoard* const b = &board;
    // Endpoint, article and counts are copied in, so the worker never reads the handler's locals
    // after it returns.
    auto run = [w, b, endpoint, article, passes, exchange, lostInArticle] {
        RunOutcome outcome = RunPasses(endpoint, article, passes, exchange, [w, b, passes](int pass) {
            // A single pass keeps the busy caption and posts nothing.
            if (passes == 1) return;
            w->PostToWindow(0, [w, b, pass, passes] {
                // A batch may have taken the label meanwhile; the pass caption is drawn only while
                // the run holds it.
                if (b->LabelHolder() == StatusBoard::Holder::kRun) {
                    w->SetLabelCaption(control::kStatusLabel, RunningCaption(pass, passes));
                }
            });
        });
        // Characters lost from the source box join those lost in the passes.
        outcome.unrepresentable += lostInArticle;
        // The outcome crosses to the window thread behind a shared pointer, so the posted closure
        // carries only a pointer.
        auto shared = std::make_shared<const RunOutcome>(std::move(outcome));
        w->PostToWindow(0, [w, b, shared] { ShowOutcome(*w, *b, *shared); });
    };
    // Without a thread to spare the run takes the window's, as it once always did.
    if (!window.StartThread(run)) run();
}

}  // namespace seo
