/*
 * Runs the console program to its end; standard input, when given, is written to a file in a
 * temporary folder that outlives the child.
 */
#include "cli/console_child.h"

#include "support/flow_test_support.h"

namespace seo::cli_test {

std::string ConsoleProgram() { return SEO_CLI_BINARY; }

ConsoleChild::Result RunConsole(const std::vector<std::string>& arguments, const std::string& input) {
    testing::TemporaryFolder folder;
    std::string inputPath;
    if (!input.empty()) {
        folder.Write("input", input);
        inputPath = folder.File("input");
    }
    ConsoleChild child(arguments, inputPath);
    return child.Finish();
}

}  // namespace seo::cli_test
