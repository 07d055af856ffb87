#pragma once
// `rewrite`: one article, in as many chained passes as asked, as the window's generate button
// runs them.
#include "cli/command_line.h"
#include "cli/console_writer.h"
#include "text/types.h"

namespace seo::cli {

// The exit status.
int RunRewrite(const ConsoleCommand& command, const Text& endpoint, ConsoleWriter& writer);

}  // namespace seo::cli
