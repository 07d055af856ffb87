/*
 * Carries routines from any thread to the window thread. Post queues them under the queue's mutex
 * and wakes the window once; StartArrived gives each one a window timer, and RunTimer runs it when
 * that timer fires. Posts are taken only between Attach and Detach.
 */
#include "win32/posted_routines.h"

#include <algorithm>

namespace seo::win32 {

void PostedRoutines::Queue::Post(int delayMilliseconds, std::function<void()> routine) {
    std::lock_guard lock(mutex);
    // Before Attach or after Detach, the routine is dropped without a word.
    if (!window) return;
    waiting.push_back({delayMilliseconds, std::move(routine)});
    // One wake-up for all the routines that arrive before the window takes them.
    if (waiting.size() == 1) ::PostMessageW(window, kArrivedMessage, 0, 0);
}

void PostedRoutines::Attach(HWND window) {
    window_ = window;
    std::lock_guard lock(queue_->mutex);
    queue_->window = window;
}

void PostedRoutines::StartArrived() {
    std::vector<Posted> waiting;
    {
        std::lock_guard lock(queue_->mutex);
        // Swapped out under the lock, so the routines are handled without it held; the next post
        // then finds the queue empty and wakes the window again.
        waiting.swap(queue_->waiting);
    }
    for (Posted& posted : waiting) {
        const UINT_PTR timer = nextTimer_++;
        timers_[timer] = std::move(posted.routine);
        ::SetTimer(window_, timer, static_cast<UINT>(std::max(0, posted.delayMilliseconds)), nullptr);
    }
}

void PostedRoutines::RunTimer(UINT_PTR timer) {
    ::KillTimer(window_, timer);
    const auto found = timers_.find(timer);
    if (found == timers_.end()) return;
    std::function<void()> routine = std::move(found->second);
    timers_.erase(found);
    routine();
}

void PostedRoutines::Detach() {
    std::vector<Posted> dropped;
    {
        std::lock_guard lock(queue_->mutex);
        queue_->window = nullptr;
        dropped.swap(queue_->waiting);
    }
    for (const auto& [timer, routine] : timers_) ::KillTimer(window_, timer);
    timers_.clear();
}

}  // namespace seo::win32
