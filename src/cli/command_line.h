#pragma once
// What the command line asks for, read with CLI11.
#include <string>
#include <vector>

namespace seo::cli {

// The exit statuses scripts read.
inline constexpr int kAllDone = 0;
inline constexpr int kSomeFailed = 1;
inline constexpr int kWrongUsage = 2;
inline constexpr int kServiceUnreachable = 3;

// Requests in flight at once when --jobs is not given: enough to keep a far service busy,
// few enough not to look like an attack to it.
inline constexpr int kDefaultJobs = 8;

struct ConsoleCommand {
    enum class Kind { kRewrite, kBatch };
    Kind kind = Kind::kRewrite;
    std::string service;  // HOST[:PORT]; empty: the one the program was built for
    bool json = false;

    // rewrite
    int passes = 1;
    std::string input = "-";
    std::string reportFile;

    // batch
    std::string outputFolder;
    std::vector<std::string> paths;
    std::string fromList;  // "-": standard input
    bool recursive = false;
    int jobs = kDefaultJobs;  // 0: every file at once
    std::string failedList;
};

struct CommandLine {
    ConsoleCommand command;
    // Set when the program ends here (help, version, wrong usage), with what to print.
    bool finished = false;
    int status = kAllDone;
    std::string output;  // UTF-8, for standard output
    std::string errors;  // UTF-8, for standard error
};

// `arguments` holds the program's name first, then its arguments, all UTF-8.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments);

// Whether a service host is written as HOST or HOST:PORT can be.
bool IsServiceHost(const std::string& host);

}  // namespace seo::cli
