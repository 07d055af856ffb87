/*
 * Starts a test child with posix_spawn, pointing its standard output and error at /dev/null or at
 * pipes whose read ends this side keeps, then reads those pipes, signals the child and reaps it.
 * Platform holds the pid and both read ends. A pid above zero means a child not yet reaped, which
 * Stop, Wait and the destructor check. Wait resets the pid, so the destructor then only closes
 * descriptors.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

// The parent's environment, handed unchanged to the child.
extern char** environ;

namespace seo::test {
namespace {

// The end this side keeps and the end the child gets, for one stream.
struct StreamEnds {
    int ours = -1;
    int child = -1;
};

// kInherit leaves both ends at -1, so no dup2 is added and the child keeps this process's stream;
// a failed open or pipe2 falls back the same way. Close-on-exec keeps stray copies out of the
// child, which gets only what dup2 places on its standard descriptor.
StreamEnds Open(ChildProcess::Stream stream) {
    StreamEnds ends;
    if (stream == ChildProcess::Stream::kDiscard) {
        ends.child = open("/dev/null", O_WRONLY | O_CLOEXEC);
    } else if (stream == ChildProcess::Stream::kPipe) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) == 0) {
            ends.ours = fds[0];
            ends.child = fds[1];
        }
    }
    return ends;
}

}  // namespace

struct ChildProcess::Platform {
    pid_t pid = -1;
    int output = -1;
    int error = -1;
};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments, Stream output,
                           Stream error)
    : platform_(std::make_unique<Platform>()) {
    // The strings stay in `all` until posix_spawn returns, so the pointers taken from them stay
    // valid.
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const StreamEnds out = Open(output);
    const StreamEnds err = Open(error);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out.child >= 0) posix_spawn_file_actions_adddup2(&actions, out.child, STDOUT_FILENO);
    if (err.child >= 0) posix_spawn_file_actions_adddup2(&actions, err.child, STDERR_FILENO);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so `program` must be a path; on failure pid is forced back
    // to -1 and Started() reports false.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends are closed here so that a read sees end-of-file once the child and its
    // heirs close theirs; otherwise ReadAllErrors would never return.
    if (out.child >= 0) close(out.child);
    if (err.child >= 0) close(err.child);
    platform_->pid = pid;
    platform_->output = out.ours;
    platform_->error = err.ours;
}

ChildProcess::~ChildProcess() {
    if (platform_->pid > 0) {
        kill(platform_->pid, SIGKILL);
        waitpid(platform_->pid, nullptr, 0);
    }
    if (platform_->output >= 0) close(platform_->output);
    if (platform_->error >= 0) close(platform_->error);
}

bool ChildProcess::Started() const { return platform_->pid > 0; }

ChildProcess::Read ChildProcess::ReadOutput(std::string& into, std::chrono::milliseconds limit) {
    if (platform_->output < 0) return Read::kEnd;
    pollfd p{platform_->output, POLLIN, 0};
    // A zero limit only looks; a timeout and a failed poll both give kNothingYet. A hang-up also
    // wakes poll, and the read then returns 0, giving kEnd.
    if (poll(&p, 1, static_cast<int>(limit.count())) <= 0) return Read::kNothingYet;
    char buffer[256];
    const ssize_t n = read(platform_->output, buffer, sizeof buffer);
    if (n <= 0) return Read::kEnd;
    into.append(buffer, static_cast<std::size_t>(n));
    return Read::kData;
}

std::string ChildProcess::ReadAllErrors() {
    std::string out;
    if (platform_->error < 0) return out;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(platform_->error, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

void ChildProcess::Stop(int signal) {
    if (platform_->pid > 0) kill(platform_->pid, signal);
}

int ChildProcess::Wait(std::chrono::seconds watchdog) {
    const pid_t pid = platform_->pid;
    if (pid <= 0) return -1;
    // The watchdog kills a child that outlives its limit, which ends the wait below. The wait
    // leaves the child unreaped until the watchdog is gone, so its pid cannot be reused by an
    // unrelated process the watchdog would then kill.
    std::mutex mutex;
    std::condition_variable ended;
    bool over = false;
    bool killed = false;
    std::thread guard([&] {
        std::unique_lock lock(mutex);
        if (!ended.wait_for(lock, watchdog, [&] { return over; })) {
            kill(pid, SIGKILL);
            killed = true;
        }
    });
    siginfo_t info{};
    int waited = 0;
    do {
        // WNOWAIT waits for the exit without reaping, keeping the pid reserved while the guard may
        // still send SIGKILL; EINTR restarts the wait.
        waited = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    } while (waited < 0 && errno == EINTR);
    {
        std::lock_guard lock(mutex);
        over = true;
    }
    ended.notify_one();
    guard.join();
    int status = 0;
    pid_t done = -1;
    do {
        done = waitpid(pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    platform_->pid = -1;
    // A child killed by the watchdog gives -1 even though waitpid returned its status.
    return done != pid || killed ? -1 : status;
}

// A child that called exit(3) gives 3; one ended by a signal, or a -1 from Wait, gives -1.
int ChildProcess::ExitCode(int status) { return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace seo::test
