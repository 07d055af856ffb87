#pragma once
// Routines that any thread hands to the window's thread: each runs there, on a timer of its
// own, once its delay has passed.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace seo::win32 {

class PostedRoutines {
public:
    // The message that wakes the window for routines that have arrived.
    static constexpr UINT kArrivedMessage = WM_APP + 1;

    struct Posted {
        int delayMilliseconds;
        std::function<void()> routine;
    };
    // Shared with posting threads, which may outlive the window.
    struct Queue {
        std::mutex mutex;
        HWND window = nullptr;
        std::vector<Posted> waiting;

        // Any thread; never waits for the window. Routines still waiting when the window is
        // destroyed are dropped.
        void Post(int delayMilliseconds, std::function<void()> routine);
    };

    PostedRoutines() : queue_(std::make_shared<Queue>()) {}
    PostedRoutines(const PostedRoutines&) = delete;
    PostedRoutines& operator=(const PostedRoutines&) = delete;

    std::shared_ptr<Queue> Target() const { return queue_; }

    // Window thread. Posts go to the window from now on.
    void Attach(HWND window);
    // On kArrivedMessage: each routine that arrived gets its timer.
    void StartArrived();
    // On WM_TIMER: runs the timer's routine, once.
    void RunTimer(UINT_PTR timer);
    // While the window is destroyed: posts are refused, and routines not yet run are dropped.
    void Detach();

private:
    std::shared_ptr<Queue> queue_;
    HWND window_ = nullptr;
    std::map<UINT_PTR, std::function<void()>> timers_;
    UINT_PTR nextTimer_ = 1;
};

}  // namespace seo::win32
