#include "cli/console_program.h"

#include "cli/batch_command.h"
#include "cli/command_line.h"
#include "cli/console_texts.h"
#include "cli/console_writer.h"
#include "cli/interrupt.h"
#include "cli/rewrite_command.h"
#include "generation/process_limits.h"
#include "generation/service_protocol.h"
#include "settings.h"
#include "text/fatal_error.h"

namespace seo::cli {
namespace {

ConsoleWriter* fatalWriter = nullptr;

// Exhausted memory and the like: the error's words on standard error, then the process ends.
void ShowFatalError(const FatalError& error) {
    const std::string text = ProblemLine(Shown(FatalErrorText(error)));
    if (fatalWriter != nullptr) {
        fatalWriter->Error(text);
    } else {
        WriteText(Stream::kError, text);
    }
}

}  // namespace

int ConsoleMain(const std::vector<std::string>& arguments) {
    static ConsoleWriter writer;  // lives as long as the process: workers may write until it ends
    fatalWriter = &writer;
    SetFatalErrorHandler(&ShowFatalError);
    InstallInterruptHandler();

    const CommandLine line = ReadCommandLine(arguments);
    if (line.finished) {
        if (!line.output.empty()) writer.Output(line.output);
        if (!line.errors.empty()) writer.Error(line.errors);
        return line.status;
    }
    PrepareProcess();
    const ConsoleCommand& command = line.command;
    const Text endpoint = ServiceEndpointFor(command.service.empty() ? Text(SEO_CONTENT_SERVICE_HOST) : command.service);
    if (command.kind == ConsoleCommand::Kind::kBatch) return RunBatch(command, endpoint, writer);
    return RunRewrite(command, endpoint, writer);
}

}  // namespace seo::cli
