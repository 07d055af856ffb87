#pragma once
// Ctrl+C, and a request to end (SIGTERM on POSIX, a closed console on Windows), through the
// platform's own calls (interrupt_posix.cpp, interrupt_win32.cpp). The first runs the action set
// for it on a thread of its own, so the program can stop its work cleanly; without an action, or
// at a second one, the process ends at once with kInterruptedStatus.
#include <functional>

namespace seo::cli {

// 128 plus the signal's number, as shells report a process that Ctrl+C ended.
inline constexpr int kInterruptedStatus = 130;

// Once, before any other thread starts.
void InstallInterruptHandler();

// What the first interruption does from now on; empty: end at once.
void SetInterruptAction(std::function<void()> action);

}  // namespace seo::cli
