/*
 * Runs the answer helper as a child process joined to this one by a Unix socket pair, and reports
 * how it ended. RunAnswerHelper fixes the order: Spawn starts the helper with one socket end as
 * its input and output, WaitUntilStarted waits for its start byte, LimitHelper applies the
 * resource limits, and Talk sends the answer and collects the reply. If the exchange did not
 * finish, the helper is killed. It is then always reaped, and its wait status is turned into a
 * HelperRun::End.
 */
#include "json/answer_helper/launch.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "json/answer_process.h"
#include "json/sanitizer_build.h"

namespace seo {
namespace {

using Clock = std::chrono::steady_clock;

std::string HelperPath(const char* helperName) {
    // Computed once per process from /proc/self/exe and kept up to the last slash, so
    // "/opt/x/prog" gives "/opt/x/". A failed read, or a link that fills the whole buffer, leaves
    // it empty, and then Spawn gets no path.
    static const std::string folder = [] {
        char buffer[PATH_MAX];
        const ssize_t size = readlink("/proc/self/exe", buffer, sizeof buffer);
        if (size <= 0 || static_cast<std::size_t>(size) >= sizeof buffer) return std::string();
        const std::string program(buffer, static_cast<std::size_t>(size));
        return program.substr(0, program.rfind('/') + 1);
    }();
    return folder.empty() ? std::string() : folder + helperName;
}

// The sanitizers reserve terabytes of address space for their shadow memory.
constexpr bool kLimitAddressSpace = !kSanitizerBuild;

void SetLimit(pid_t pid, __rlimit_resource resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    prlimit(pid, resource, &limit, nullptr);
}

// Applied before the helper is sent the answer, so the answer never runs without them.
void LimitHelper(pid_t pid, const ScriptLimits& limits, std::size_t answerSize) {
    // Rounded up to whole seconds: a total of 2.3 s gives a soft limit of 3 and a hard limit of 4.
    // The soft limit raises SIGXCPU and the hard one SIGKILL.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(limits.timePerCall + kAnswerGrace).count();
    SetLimit(pid, RLIMIT_CPU, static_cast<rlim_t>(seconds), static_cast<rlim_t>(seconds) + 1);
    if (kLimitAddressSpace) {
        // The engine's heap, the answer in both encodings and the program itself.
        const rlim_t bytes = 2 * static_cast<rlim_t>(limits.memoryBytes) + 4 * static_cast<rlim_t>(answerSize) +
                             (rlim_t{256} << 20);
        SetLimit(pid, RLIMIT_AS, bytes, bytes);
    }
    // A zero size limit lets no file grow, and a zero core limit leaves no dump behind.
    SetLimit(pid, RLIMIT_FSIZE, 0, 0);
    SetLimit(pid, RLIMIT_CORE, 0, 0);
    // Behind its seccomp filter, which already forbids opening anything: it holds its three
    // standard descriptors and gets no fourth.
    SetLimit(pid, RLIMIT_NOFILE, 3, 3);
    SetLimit(pid, RLIMIT_NPROC, 0, 0);
}

pid_t Spawn(const char* helperName, int socket, const ScriptLimits& limits, const Text& variableName) {
    const std::string path = HelperPath(helperName);
    if (path.empty()) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The single socket end serves as both standard input and standard output. Closing from
    // descriptor 3 up drops everything else the helper would inherit.
    posix_spawn_file_actions_adddup2(&actions, socket, 0);
    posix_spawn_file_actions_adddup2(&actions, socket, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    // Signals this program ignores or blocks are not the helper's business.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // These are copied into local strings because argv needs writable char pointers that outlive
    // the posix_spawn call.
    std::string time = std::to_string(limits.timePerCall.count());
    std::string memory = std::to_string(limits.memoryBytes);
    std::string name = variableName;
    std::string program = path;
    char* argv[] = {program.data(), time.data(), memory.data(), name.data(), nullptr};
    // Nothing of this program's environment reaches the helper.
    char* environment[] = {nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environment) != 0) pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

enum class Exchange { kDone, kDeadline, kTooLarge };

// Sends the answer and reads the reply until the helper closes its end, or the deadline.
Exchange Talk(int socket, const Text& answer, std::size_t replyLimit, Clock::time_point deadline,
              std::string* reply) {
    std::size_t sent = 0;
    bool sending = true;
    // An empty answer shuts the write side at once, so the helper sees end of input without any
    // send.
    if (answer.empty()) {
        shutdown(socket, SHUT_WR);
        sending = false;
    }
    char buffer[64 * 1024];
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return Exchange::kDeadline;
        // Reply bytes are always waited for; room to write is waited for only while the answer is
        // still going out.
        pollfd ready{socket, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
        const int count = poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), INT_MAX)));
        if (count < 0 && errno != EINTR) return Exchange::kDone;
        if (count <= 0) continue;
        if (sending && (ready.revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            // Sends at most 1 MiB per round without blocking. A hard send error stops sending, but
            // the reply is still read.
            const std::size_t chunk = std::min<std::size_t>(answer.size() - sent, 1 << 20);
            const ssize_t written = send(socket, answer.data() + sent, chunk, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (written > 0) sent += static_cast<std::size_t>(written);
            if (written < 0 && errno != EAGAIN && errno != EINTR) sending = false;
            // Shutting the write side once the last byte is out is how the helper learns that the
            // answer is complete.
            if (sent == answer.size()) {
                shutdown(socket, SHUT_WR);
                sending = false;
            }
        }
        if ((ready.revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
            const ssize_t got = recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
            // A zero-byte read means the helper closed its end. A reply over replyLimit returns
            // kTooLarge, and the caller then kills the helper.
            if (got == 0) return Exchange::kDone;
            if (got > 0) {
                reply->append(buffer, static_cast<std::size_t>(got));
                if (reply->size() > replyLimit) return Exchange::kTooLarge;
            } else if (errno != EAGAIN && errno != EINTR) {
                return Exchange::kDone;
            }
        }
    }
}

// The helper says it has started (its libraries are loaded) with one byte; only then can its
// descriptors and address space be limited.
bool WaitUntilStarted(int socket, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd ready{socket, POLLIN, 0};
        const int count = poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), INT_MAX)));
        if (count < 0 && errno != EINTR) return false;
        if (count <= 0) continue;
        char byte = 0;
        const ssize_t got = recv(socket, &byte, 1, MSG_DONTWAIT);
        // Only the agreed start byte counts as a start. Any other byte, or a close, fails the
        // start.
        if (got == 1) return byte == kAnswerHelperStarted;
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) return false;
    }
}

int WaitForEnd(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return 0;
    }
    return status;
}

}  // namespace

HelperRun RunAnswerHelper(const char* helperName, const Text& answer, const Text& variableName,
                          const ScriptLimits& limits, Clock::time_point deadline, std::size_t replyLimit) {
    HelperRun run;
    int sockets[2];
    // With SOCK_CLOEXEC, neither end leaks into other children. The helper's end reaches it only
    // through the dup2 onto descriptors 0 and 1.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return run;
    const pid_t pid = Spawn(helperName, sockets[1], limits, variableName);
    // The child's end is closed here so that only the helper holds it, and its exit or close then
    // reads as end of file in Talk.
    close(sockets[1]);
    if (pid < 0) {
        close(sockets[0]);
        return run;
    }
    Exchange exchange = Exchange::kDeadline;
    // If no start byte arrives by the deadline, exchange stays kDeadline and the helper is killed
    // before it sees any of the answer.
    if (WaitUntilStarted(sockets[0], deadline)) {
        LimitHelper(pid, limits, answer.size());
        exchange = Talk(sockets[0], answer, replyLimit, deadline, &run.reply);
    }
    close(sockets[0]);
    // The helper is killed only when the exchange did not end with its close. It is reaped either
    // way, so no zombie is left.
    if (exchange != Exchange::kDone) kill(pid, SIGKILL);
    const int status = WaitForEnd(pid);

    if (exchange == Exchange::kDeadline) {
        run.end = HelperRun::End::kDeadline;
    } else if (exchange == Exchange::kTooLarge) {
        run.end = HelperRun::End::kReplyTooLarge;
    } else if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        // SIGKILL is read as the processor limit here because this branch only runs after kDone,
        // when this code sent no kill. The hard RLIMIT_CPU limit ends a process with SIGKILL.
        if (signal == SIGXCPU || signal == SIGKILL) {
            run.end = HelperRun::End::kCpuLimit;
        } else if (signal == SIGSYS) {
            run.end = HelperRun::End::kForbiddenCall;
        } else {
            run.end = HelperRun::End::kAbnormal;
        }
    } else if (WIFEXITED(status)) {
        run.end = HelperRun::End::kExited;
        run.exitCode = WEXITSTATUS(status);
    } else {
        run.end = HelperRun::End::kAbnormal;
    }
    return run;
}

}  // namespace seo
