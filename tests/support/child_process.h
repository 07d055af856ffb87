#pragma once
// A child process for tests, with its standard output and error each left as they are,
// thrown away or sent to a pipe this side reads: posix_spawn on Linux, CreateProcessW on
// Windows (child_process_posix.cpp, child_process_win32.cpp).
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace seo::test {

class ChildProcess {
public:
    enum class Stream { kInherit, kDiscard, kPipe };
    enum class Read { kData, kNothingYet, kEnd };

    // Starts `program` with `arguments`; Started() is false when it could not.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments, Stream output, Stream error);
    // Kills a child that still runs and waits for it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const;

    // Appends what the piped standard output holds, waiting up to `limit` for the first byte.
    Read ReadOutput(std::string& into, std::chrono::milliseconds limit);
    // Everything the piped standard error holds until the child and its heirs close it.
    std::string ReadAllErrors();

    // Asks the child to end: the signal on Linux; Windows has none and ends the process.
    void Stop(int signal);
    // Waits for the end, killing the child once `watchdog` has passed; the raw wait status
    // (the exit code on Windows), or -1 when it had to be killed or could not be waited for.
    int Wait(std::chrono::seconds watchdog);

    // The exit code a raw wait status carries, or -1 when the child did not exit by itself.
    static int ExitCode(int status);

private:
    struct Platform;
    std::unique_ptr<Platform> platform_;
};

}  // namespace seo::test
