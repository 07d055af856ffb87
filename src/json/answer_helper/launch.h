#pragma once
// Starting the answer helper and talking to it: the one part of evaluating an answer apart that
// each platform does its own way. The platform's file starts the helper confined (on Linux with
// an empty environment, the helper then sealing itself with a seccomp filter; on Windows under a
// restricted token at low integrity), waits for its start byte, puts it under its limits
// (processor time, address space, no files written, no new processes) before it sees a byte of
// the answer, sends the answer, reads the reply, and ends it for certain at the deadline.
#include <chrono>
#include <cstddef>
#include <string>

#include "json/script_engine.h"
#include "text/types.h"

namespace seo {

struct HelperRun {
    enum class End {
        kExited,         // the helper closed its end and exited; `exitCode` says how
        kNotStarted,     // no channel, or the helper could not be started
        kDeadline,       // ended at the deadline
        kReplyTooLarge,  // ended when its reply passed the limit
        kCpuLimit,       // ended by the kernel for its processor time
        kForbiddenCall,  // ended by the kernel for a system call its seal forbids
        kAbnormal,       // ended by anything else
    };
    End end = End::kNotStarted;
    int exitCode = 0;
    std::string reply;
    bool restrictedToken = false;  // Windows: started under the restricted, low-integrity token
};

// Runs one helper for one answer; returns only once the helper has ended. `helperName` is the
// program beside this one to run (kAnswerHelperName but in the tests).
HelperRun RunAnswerHelper(const char* helperName, const Text& answer, const Text& variableName,
                          const ScriptLimits& limits, std::chrono::steady_clock::time_point deadline,
                          std::size_t replyLimit);

}  // namespace seo
