/*
 * Starts the console program with posix_spawn, standard input opened from a file or /dev/null,
 * output and errors sent through two pipes. A reader thread per pipe appends to the shared buffers
 * under the mutex and notifies grew, which WaitForError waits on. Finish waits for the exit under
 * a watchdog thread, reaps the child, then joins both readers.
 */
#include "cli/console_child.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

extern char** environ;

namespace seo::cli_test {
namespace {

// How long Finish lets the child run before killing it.
constexpr auto kWatchdog = std::chrono::minutes(5);

}  // namespace

struct ConsoleChild::Platform {
    pid_t pid = -1;
    std::mutex mutex;
    std::condition_variable grew;
    std::string output;
    std::string errors;
    bool errorsClosed = false;
    std::thread outputReader;
    std::thread errorReader;

    // Runs until end of file or a read error; each chunk and the end itself are announced through
    // grew.
    void Read(int fd, std::string& into, bool isErrors) {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            // A signal that interrupts the read is retried, not taken as the end.
            if (got < 0 && errno == EINTR) continue;
            std::lock_guard lock(mutex);
            if (got <= 0) {
                if (isErrors) errorsClosed = true;
                grew.notify_all();
                break;
            }
            into.append(buffer, static_cast<std::size_t>(got));
            grew.notify_all();
        }
        ::close(fd);
    }
};

ConsoleChild::ConsoleChild(const std::vector<std::string>& arguments, const std::string& input)
    : platform_(std::make_unique<Platform>()) {
    std::vector<std::string> all{ConsoleProgram()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int out[2], err[2];
    // Close-on-exec keeps these pipes out of other spawned processes; the dup2 actions below give
    // the child copies without that flag.
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.empty() ? "/dev/null" : input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    pid_t pid = -1;
    // On failure pid stays -1: Started is false, Finish returns the default Result, and the
    // readers meet end of file at once.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    platform_->pid = pid;
    Platform* p = platform_.get();
    // The parent's write ends are already closed, so each reader ends once the child's copies
    // close.
    p->outputReader = std::thread([p, fd = out[0]] { p->Read(fd, p->output, false); });
    p->errorReader = std::thread([p, fd = err[0]] { p->Read(fd, p->errors, true); });
}

ConsoleChild::~ConsoleChild() {
    if (platform_->pid > 0) {
        ::kill(platform_->pid, SIGKILL);
        ::waitpid(platform_->pid, nullptr, 0);
    }
    if (platform_->outputReader.joinable()) platform_->outputReader.join();
    if (platform_->errorReader.joinable()) platform_->errorReader.join();
}

bool ConsoleChild::Started() const { return platform_->pid > 0; }

bool ConsoleChild::WaitForError(const std::string& text) {
    std::unique_lock lock(platform_->mutex);
    platform_->grew.wait(lock, [&] {
        return platform_->errors.find(text) != std::string::npos || platform_->errorsClosed;
    });
    return platform_->errors.find(text) != std::string::npos;
}

void ConsoleChild::Signal(int signal) {
    if (platform_->pid > 0) ::kill(platform_->pid, signal);
}

ConsoleChild::Result ConsoleChild::Finish() {
    Result result;
    const pid_t pid = platform_->pid;
    if (pid <= 0) return result;
    // The watchdog kills a child that hangs; the wait below then ends.
    std::mutex mutex;
    std::condition_variable ended;
    bool over = false;
    bool killed = false;
    // Kills the child if over is not set within kWatchdog; the waitid below then returns.
    std::thread guard([&] {
        std::unique_lock lock(mutex);
        if (!ended.wait_for(lock, kWatchdog, [&] { return over; })) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
    });
    siginfo_t info{};
    // WNOWAIT leaves the child unreaped, so its pid cannot be reused before the watchdog is
    // stopped and the guard's kill cannot hit another process.
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    {
        std::lock_guard lock(mutex);
        over = true;
    }
    ended.notify_one();
    guard.join();
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    platform_->pid = -1;
    platform_->outputReader.join();
    platform_->errorReader.join();
    // A child killed by the watchdog or ended by any signal reports -1.
    result.status = !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::lock_guard lock(platform_->mutex);
    result.output = result.rawOutput = platform_->output;
    result.errors = result.rawErrors = platform_->errors;
    return result;
}

}  // namespace seo::cli_test
