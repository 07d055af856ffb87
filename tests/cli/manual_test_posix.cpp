// The manual page in the package: every option --help lists is described there, and the page
// reads without a warning from the formatter man uses.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "cli/cli_test_support.h"

namespace seo::cli_test {
namespace {

// Reads the whole page source through the stream buffer. If the file cannot be opened the result
// is empty, and the first test's ASSERT_FALSE stops there before any other check.
std::string Manual() {
    std::ifstream file(SEO_CLI_MANUAL_SOURCE);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(ConsoleManual, DescribesEveryOptionTheHelpLists) {
    const std::string manual = Manual();
    ASSERT_FALSE(manual.empty());
    std::set<std::string> options;
    // The top-level, rewrite and batch help screens each run as a child program. Options from all
    // three go into one set, so an option listed on several screens is checked once.
    for (const std::vector<std::string>& help : {std::vector<std::string>{"--help"}, {"rewrite", "--help"}, {"batch", "--help"}}) {
        const ConsoleChild::Result result = RunConsole(help);
        ASSERT_EQ(result.status, 0) << result.errors;
        // Two dashes, a lower-case letter, then letters and dashes: "--jobs" matches whole, while
        // a bare "--" or "--" followed by an upper-case letter does not match.
        const std::regex option("--[a-z][a-z-]*");
        for (auto it = std::sregex_iterator(result.output.begin(), result.output.end(), option); it != std::sregex_iterator();
             ++it) {
            options.insert(it->str());
        }
    }
    // These named options must be among those help printed, so the manual check below cannot pass
    // just because help printed no options.
    for (const char* expected : {"--service", "--json", "--passes", "--report", "--out", "--recursive", "--jobs",
                                 "--failed", "--from", "--version"}) {
        EXPECT_TRUE(options.count(expected)) << expected << " is not in --help";
    }
    for (const std::string& option : options) {
        std::string written;
        // Manual page source writes each hyphen as "\-". For example, "--out" is searched for as
        // "\-\-out".
        for (const char c : option) written += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_TRUE(Contains(manual, written)) << option << " is not in the manual page";
    }
    for (const char* section : {".SH NAME", ".SH SYNOPSIS", ".SH EXIT STATUS", ".SH EXAMPLES"}) {
        EXPECT_TRUE(Contains(manual, section)) << section;
    }
}

TEST(ConsoleManual, FormatsWithoutWarnings) {
    // -ww turns on every groff warning and -z throws away the formatted page, so only diagnostics
    // reach the pipe; 2>&1 merges them in. The path is in single quotes for the shell.
    const std::string command = std::string("groff -man -Tutf8 -ww -z '") + SEO_CLI_MANUAL_SOURCE + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string warnings;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) warnings += buffer;
    // Both the exit status and the collected text must be clean; the text is printed when the
    // status fails.
    EXPECT_EQ(::pclose(pipe), 0) << warnings;
    EXPECT_EQ(warnings, "");
}

}  // namespace
}  // namespace seo::cli_test
