// Ctrl+C on POSIX: the signal handler only counts and wakes a watcher thread through a pipe
// (both safe in a handler); the watcher runs the action outside the handler.
#include "cli/interrupt.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

namespace seo::cli {
namespace {

std::atomic<int> interruptions{0};
int wakeRead = -1;
int wakeWrite = -1;
bool errorIsTerminal = false;

std::mutex actionMutex;
std::function<void()> firstAction;

[[noreturn]] void EndNow() {
    // A progress line on the terminal is left as it was drawn: the shell's prompt starts below it.
    if (errorIsTerminal) {
        [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, "\n", 1);
    }
    ::_exit(kInterruptedStatus);
}

void OnSignal(int) {
    if (interruptions.fetch_add(1) > 0) EndNow();
    const int savedErrno = errno;
    const char wake = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wakeWrite, &wake, 1);
    errno = savedErrno;
}

void Watch() {
    char wake = 0;
    for (;;) {
        const ssize_t got = ::read(wakeRead, &wake, 1);
        if (got == 1) break;
        if (got < 0 && errno == EINTR) continue;
        return;
    }
    std::function<void()> action;
    {
        std::lock_guard lock(actionMutex);
        action = firstAction;
    }
    if (!action) EndNow();
    action();
}

}  // namespace

void InstallInterruptHandler() {
    errorIsTerminal = ::isatty(STDERR_FILENO) == 1;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;  // Ctrl+C then ends the program as it always does
    wakeRead = ends[0];
    wakeWrite = ends[1];
    std::thread(Watch).detach();
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

void SetInterruptAction(std::function<void()> action) {
    std::lock_guard lock(actionMutex);
    firstAction = std::move(action);
}

}  // namespace seo::cli
