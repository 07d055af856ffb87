#pragma once
// Asks a window, from a thread of its own, whether it answers: WM_NULL through
// SendMessageTimeout every 100 ms, as the system does to tell a window that does not respond
// (it calls one "未响应" after 5 s without an answer).
#include <windows.h>

#include <atomic>
#include <thread>

namespace seo::win32::testing {

class WindowProbe {
public:
    static constexpr DWORD kNotRespondingMilliseconds = 5000;

    explicit WindowProbe(HWND window);
    ~WindowProbe();
    WindowProbe(const WindowProbe&) = delete;
    WindowProbe& operator=(const WindowProbe&) = delete;

    // Ends the probing; the counts stay.
    void Stop();
    int Answered() const { return answered_.load(); }
    int Unanswered() const { return unanswered_.load(); }
    // The longest wait for an answer, for a person to read; never a pass mark.
    DWORD LongestMilliseconds() const { return longest_.load(); }

private:
    void Probe();

    HWND window_;
    HANDLE stop_;
    std::atomic<int> answered_{0};
    std::atomic<int> unanswered_{0};
    std::atomic<DWORD> longest_{0};
    std::thread thread_;
};

}  // namespace seo::win32::testing
