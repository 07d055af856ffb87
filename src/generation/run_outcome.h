#pragma once
// How a generation run ended, and the status line and details that say so.
#include <cstddef>

#include "generation/service_answer.h"
#include "text/types.h"

namespace seo {

struct RunOutcome {
    int passes = 0;           // as asked for
    int completedPasses = 0;  // each gave a text
    Text text;                // the last good pass's `str` and `ck`
    Text report;
    // Set when a pass failed: it ended the run.
    int failedPass = 0;
    ServiceAnswer failure;
    // Characters of the article and the answers that code page 936 could not carry.
    std::size_t unrepresentable = 0;

    bool Failed() const { return failedPass != 0; }
};

// The status line, code page 936, short enough for the label.
Text RunningCaption(int pass, int passes);
Text RunOutcomeCaption(const RunOutcome& outcome);
Text BadPassCountCaption();

// What a click on the status line shows.
Text RunOutcomeDetails(const RunOutcome& outcome);
Text BadPassCountDetails(const Text& passCountText);

}  // namespace seo
