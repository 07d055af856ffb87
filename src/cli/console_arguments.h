#pragma once
// The command line as UTF-8 strings, the program's name first (console_arguments_posix.cpp,
// console_arguments_win32.cpp).
#include <string>
#include <vector>

namespace seo::cli {

std::vector<std::string> ConsoleArguments(int argc, char** argv);

}  // namespace seo::cli
