#pragma once
// The console program from its command line to its exit status.
#include <string>
#include <vector>

namespace seo::cli {

// `arguments`: the program's name, then its arguments, UTF-8.
int ConsoleMain(const std::vector<std::string>& arguments);

}  // namespace seo::cli
