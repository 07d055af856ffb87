// POSIX gives the arguments as the bytes they were typed in: UTF-8 under any UTF-8 locale.
#include "cli/console_arguments.h"

namespace seo::cli {

std::vector<std::string> ConsoleArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

}  // namespace seo::cli
