#pragma once
// The window thread's message handling: the main loop, and the dispatch of pending messages
// that the pumping wait does between its waits.
#include <windows.h>

#include <cstdint>
#include <optional>

namespace seo::win32 {

class MainWindow;

// The window whose keys (Esc, Tab, Enter) the loops handle before dispatching; null for none.
void SetKeyWindow(MainWindow* window);

// Translates and dispatches one message, the window's keys first.
void DispatchWindowMessage(MSG& message);

// Runs until a quit request arrives; returns its exit code.
int RunMessageLoop();

// Dispatches every queued message until the queue is empty or a quit request is next; the
// quit request stays queued for the main loop.
void DispatchPendingMessages();

// Holds the calling thread until the due time while dispatching its messages, on a waitable
// timer. Always true.
bool PumpingWait(std::optional<std::int32_t> amount = std::nullopt, std::int32_t unit = 0);

}  // namespace seo::win32
