#pragma once
// Ending the process while worker threads may still run: the routines registered here run,
// static destructors do not (a worker could still be using what they would destroy).
namespace seo {

using ProcessEndRoutine = void (*)();

// Registers a routine for EndProcess; the last registered runs first. False when it could not be.
bool RunAtProcessEnd(ProcessEndRoutine routine);

// Runs the registered routines, then ends the process with the code. On Windows the output the
// C runtime still holds is written first.
[[noreturn]] void EndProcess(int exitCode);

}  // namespace seo
