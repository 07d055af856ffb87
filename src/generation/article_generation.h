#pragma once
// The generate button: the pasted article, rewritten by the service as many times in a chain
// as the pass-count box says, with the last answer's originality report.
#include <functional>

#include "generation/process_state.h"
#include "generation/run_outcome.h"
#include "generation/service_answer.h"
#include "generation/window_services.h"

namespace seo {

// Window thread. Reads the article and the pass count, shows the busy caption, and hands the
// passes to a worker thread; the window stays alive meanwhile. The status line follows the
// passes and says how the run ended; the boxes get the last good pass's text and report. While
// a run is going the button is greyed out and further clicks start nothing. The window and the
// state must outlive the run (the program keeps both until it ends).
void OnGenerateClicked(WindowServices& window, ProcessState& state, const Text& endpoint);

// The passes themselves, on the calling thread: one request each, each sending the text the
// pass before it gave; a failed pass ends the run. `passStarting` is told each pass's number,
// `passEnded` each pass's answer as it was read (its text and report, or why it failed).
RunOutcome RunPasses(const Text& endpoint, const Text& foldedArticle, int passes, const ExchangeControl& exchange,
                     const std::function<void(int pass)>& passStarting = {},
                     const std::function<void(int pass, const ServiceAnswer& answer)>& passEnded = {});

}  // namespace seo
