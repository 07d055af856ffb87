/*
 * Turns the program's arguments into a ConsoleCommand, or into a finished result carrying an exit
 * status and the text to print. Describe declares CLI11's options for the two subcommands and
 * binds each one to a field of the command. ReadCommandLine first reports an unknown command
 * itself, then parses and turns CLI11's help, version and errors into finished results. It then
 * checks what CLI11 cannot: the form of the service host, and that a batch has something to
 * rewrite and a folder to write to.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <climits>
#include <sstream>

#include "settings.h"

#ifndef SEO_VERSION
#define SEO_VERSION "0"
#endif

namespace seo::cli {
namespace {

constexpr char kProgram[] = "seo-rewriter-cli";

// The two subcommands are handed back through the out-parameters so the caller can ask which one
// was parsed.
CLI::App& Describe(CLI::App& app, ConsoleCommand& command, CLI::App*& rewrite, CLI::App*& batch) {
    app.set_version_flag("--version", std::string(kProgram) + " " + SEO_VERSION, "Print the version and exit");
    // With Windows-style options off, an argument such as "/in/a.txt" is read as a path, not an
    // option.
    app.allow_windows_style_options(false);
    app.failure_message([](const CLI::App*, const CLI::Error& error) {
        return std::string(kProgram) + ": " + error.what() + "\nRun with --help for more information.\n";
    });
    // Exactly one subcommand is required, so a command line with neither rewrite nor batch is a
    // usage error.
    app.require_subcommand(1);
    app.get_formatter()->column_width(28);
    app.footer("Exit status: 0 all done; 1 some files or a pass failed; 2 wrong usage; 3 the service could not be "
               "reached at all; 130 interrupted by Ctrl+C.");
    app.add_option("--service", command.service,
                   "The service's HOST[:PORT] (default: " SEO_CONTENT_SERVICE_HOST ")")
        ->type_name("HOST[:PORT]");
    app.add_flag("--json", command.json,
                 "Write one JSON object a line per pass or file to standard output (path, outcome, cause, "
                 "HTTP status, bytes, milliseconds)");

    rewrite = app.add_subcommand("rewrite", "Rewrite one article, from a file or standard input, to standard output");
    // Fallthrough lets the main app's options, such as --service and --json, come after the
    // subcommand name.
    rewrite->fallthrough();
    rewrite->add_option("--passes", command.passes, "Rewrite the text this many times in a chain (default 1)")
        ->type_name("N")
        ->check(CLI::Range(1, INT_MAX).description(""));
    rewrite->add_option("--report", command.reportFile,
                        "Write the originality report to FILE instead of standard error")
        ->type_name("FILE");
    rewrite->add_option("FILE", command.input,
                        "The article (UTF-8, or code page 936 where it is not UTF-8); - or none: standard input")
        ->type_name("");

    batch = app.add_subcommand("batch", "Rewrite text files, each saved under its own name in the output folder");
    batch->fallthrough();
    batch->add_option("--out", command.outputFolder, "Save the rewrites in DIR (made when missing)")
        ->type_name("DIR")
        ->required();
    batch->add_flag("--recursive,-r", command.recursive,
                    "Take the .txt files of sub-folders too, keeping their layout under DIR");
    batch->add_option("--jobs", command.jobs,
                      "At most N requests in flight (default " + std::to_string(kDefaultJobs) +
                          "; 0: every file at once)")
        ->type_name("N")
        ->check(CLI::Range(0, INT_MAX).description(""));
    batch->add_option("--failed", command.failedList,
                      "Write the paths of the files that were not saved to FILE, one a line")
        ->type_name("FILE");
    batch->add_option("--from", command.fromList,
                      "Take the paths listed in FILE, one a line, as --failed writes them (-: standard input)")
        ->type_name("FILE");
    batch->add_option("PATH", command.paths, "Files, and folders whose .txt files to take")->type_name("");
    return app;
}

// Accepts up to five digits, all decimal, with a value from 1 to 65535, so "0" and "70000" are
// refused; the length and digit checks keep stoi from overflowing or throwing.
bool IsPort(const std::string& digits) {
    if (digits.empty() || digits.size() > 5) return false;
    for (const char c : digits) {
        if (c < '0' || c > '9') return false;
    }
    const int port = std::stoi(digits);
    return port >= 1 && port <= 65535;
}

CommandLine Finished(int status, std::string output, std::string errors) {
    CommandLine line;
    line.finished = true;
    line.status = status;
    line.output = std::move(output);
    line.errors = std::move(errors);
    return line;
}

CommandLine WrongUsage(const std::string& message) {
    // Uses the same shape as the failure message given to CLI11, so every usage error reads alike.
    return Finished(kWrongUsage, {}, std::string(kProgram) + ": " + message + "\nRun with --help for more information.\n");
}

// The first argument that is neither an option nor the value of one: the command, which CLI11
// would only report as missing.
std::string CommandWord(const std::vector<std::string>& arguments) {
    // Index 0 is the program's name. --service is the only top-level option that takes a separate
    // value, so its value is skipped, and after "--" the next argument is the word.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--service") {
            ++i;
        } else if (argument == "--") {
            return i + 1 < arguments.size() ? arguments[i + 1] : std::string();
        } else if (argument.empty() || argument[0] != '-') {
            return argument;
        }
    }
    return {};
}

}  // namespace

bool IsServiceHost(const std::string& host) {
    std::string name = host;
    std::string port;
    if (!host.empty() && host.front() == '[') {
        // An IPv6 address in brackets, as URLs write one.
        const std::size_t close = host.find(']');
        // An unclosed bracket, or "[]" with nothing inside, is refused.
        if (close == std::string::npos || close == 1) return false;
        // After "]" only ":PORT" may follow, as in "[::1]:8080".
        if (close + 1 < host.size() && (host[close + 1] != ':' || !IsPort(host.substr(close + 2)))) return false;
        for (const char c : host.substr(1, close - 1)) {
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
        }
        return true;
    }
    // The last colon splits off the port, so an unbracketed "a:b:c" leaves "a:b" as the name,
    // which the character check then refuses.
    if (const std::size_t colon = host.rfind(':'); colon != std::string::npos) {
        name = host.substr(0, colon);
        port = host.substr(colon + 1);
        if (!IsPort(port)) return false;
    }
    // 253 characters is the longest name DNS allows.
    if (name.empty() || name.size() > 253) return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '-' && c != '.' && c != '_') return false;
    }
    return true;
}

CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    CLI::App app("Rewrites articles through the rewriting service, as the window does: one article, or any number "
                 "of text files.",
                 kProgram);
    CLI::App* rewrite = nullptr;
    CLI::App* batch = nullptr;
    Describe(app, line.command, rewrite, batch);

    // The word is checked before parsing, so an unknown command gets a message naming it and the
    // two real commands instead of CLI11's.
    const std::string word = CommandWord(arguments);
    if (!word.empty() && word != "rewrite" && word != "batch") {
        return WrongUsage("unknown command \"" + word + "\"; the commands are rewrite and batch");
    }
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    // CLI11 takes the first element as the program's name, so an empty argument list still gets
    // one.
    if (argv.empty()) argv.push_back(kProgram);
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& error) {
        std::ostringstream output;
        std::ostringstream errors;
        // app.exit prints help or version to output and errors to errors, and returns 0 only for
        // help and version; these finish with kAllDone, and any other parse error is wrong usage.
        const int status = app.exit(error, output, errors);
        return Finished(status == 0 ? kAllDone : kWrongUsage, output.str(), errors.str());
    }

    ConsoleCommand& command = line.command;
    // Exactly one subcommand was required, so a command that is not batch is rewrite.
    command.kind = batch->parsed() ? ConsoleCommand::Kind::kBatch : ConsoleCommand::Kind::kRewrite;
    // An empty service means the built-in host, so only a host that was given is checked.
    if (!command.service.empty() && !IsServiceHost(command.service)) {
        return WrongUsage("--service: \"" + command.service + "\" is not HOST or HOST:PORT");
    }
    if (command.kind == ConsoleCommand::Kind::kBatch && command.paths.empty() && command.fromList.empty()) {
        return WrongUsage("batch: no PATH and no --from list: nothing to rewrite");
    }
    // CLI11 requires --out, but it can still be given an empty string.
    if (command.kind == ConsoleCommand::Kind::kBatch && command.outputFolder.empty()) {
        return WrongUsage("batch: --out needs a folder");
    }
    return line;
}

}  // namespace seo::cli
