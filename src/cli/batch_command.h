#pragma once
// `batch`: text files uploaded as the window's batch uploads them, each rewrite saved under the
// file's name, with at most --jobs requests in flight.
#include "cli/command_line.h"
#include "cli/console_writer.h"
#include "text/types.h"

namespace seo::cli {

// The exit status.
int RunBatch(const ConsoleCommand& command, const Text& endpoint, ConsoleWriter& writer);

}  // namespace seo::cli
