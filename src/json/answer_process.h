#pragma once
// Evaluation of an answer that is not plain JSON in the answer helper, a small program installed
// beside this one. The engine's own limits stop script, but a built-in that loops in native code
// never reaches them; the helper runs under kernel limits (processor time, address space, no
// files written, no new processes) and is killed at a wall-clock deadline of the call's time limit
// plus kAnswerGrace, so whatever the answer holds, the calling thread gets it back within that
// bound. Code that escaped the engine stays confined: on Linux the helper seals itself with a
// seccomp filter before it reads the answer (it can then only read the answer, write the reply,
// take memory and read the clocks), and starts with an empty environment, outside the user's
// network where the kernel allows it; on Windows it runs under a restricted token at low
// integrity, in a job that also denies it the desktop. Only the value, as JSON text, comes back.
//
// Helpers run at most as many at once as the machine has cores; further callers wait for a
// slot before their deadline starts. How a helper is started, limited and ended is each
// platform's own (json/answer_helper/launch.h); what its ending means is decided here.
#include <chrono>
#include <cstddef>

#include "json/answer_value.h"
#include "json/script_engine.h"
#include "text/types.h"

namespace seo {

inline constexpr std::chrono::milliseconds kAnswerGrace{2000};
inline constexpr const char* kAnswerHelperName = "seo-answer-eval";
// The byte the helper writes once it has started, before it reads the answer.
inline constexpr char kAnswerHelperStarted = '+';
// The helper's exit status when it ran out of memory outside the engine (its address space).
inline constexpr int kAnswerHelperOutOfMemory = 3;

AnswerValue EvaluateAnswerApart(const Text& answer, const Text& variableName, const ScriptLimits& limits);

// How many helpers run at once at most, and how many run now.
std::size_t AnswerHelperSlots();
std::size_t AnswerHelpersRunning();
// The most that ran at once since the process started.
std::size_t AnswerHelpersPeak();

}  // namespace seo
