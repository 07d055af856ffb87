#pragma once
// The console program as a child process: its standard input read from a file (or nothing),
// its standard output and error collected as they come, its end waited for. posix_spawn on
// Linux, CreateProcessW on Windows (console_child_posix.cpp, console_child_win32.cpp).
#include <memory>
#include <string>
#include <vector>

namespace seo::cli_test {

// The console program of this build.
std::string ConsoleProgram();

class ConsoleChild {
public:
    // `input`: the path of what standard input reads; empty for nothing at all.
    ConsoleChild(const std::vector<std::string>& arguments, const std::string& input = {});
    // Kills a child that still runs.
    ~ConsoleChild();
    ConsoleChild(const ConsoleChild&) = delete;
    ConsoleChild& operator=(const ConsoleChild&) = delete;

    bool Started() const;

    // Waits until standard error holds `text`; false when the child closed it first.
    bool WaitForError(const std::string& text);
    // POSIX only: sends the signal.
    void Signal(int signal);

    struct Result {
        int status = -1;  // the exit status; -1 when it did not exit by itself in time
        // As the program wrote them, in the terminal's encoding.
        std::string rawOutput;
        std::string rawErrors;
        // The same in UTF-8 with "\n" line breaks, for the checks.
        std::string output;
        std::string errors;
    };
    // Waits for the end (killing the child after a generous watchdog) and for both streams.
    Result Finish();

private:
    struct Platform;
    std::unique_ptr<Platform> platform_;
};

// Runs the program to its end with the arguments and standard input holding `input`.
ConsoleChild::Result RunConsole(const std::vector<std::string>& arguments, const std::string& input = {});

}  // namespace seo::cli_test
