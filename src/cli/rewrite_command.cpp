/*
 * Runs the rewrite command: reads one article from a file or standard input within a size limit,
 * sends it through RunPasses for the requested number of chained passes, and reports each pass as
 * a JSON line, a plain line on standard error or a progress bar. While passes run, an interrupt
 * cancels the work through the ProcessState; the action is cleared afterwards. The final text then
 * goes to standard output, the report to a file or standard error, and any failure is summarized
 * before the exit status is chosen.
 */
#include "cli/rewrite_command.h"

#include <atomic>
#include <chrono>
#include <optional>

#include "cli/bounded_file.h"
#include "cli/console_texts.h"
#include "cli/exit_status.h"
#include "cli/interrupt.h"
#include "cli/json_line.h"
#include "cli/progress.h"
#include "cli/terminal.h"
#include "cli/text_decoding.h"
#include "generation/article_generation.h"
#include "generation/batch_processing.h"
#include "generation/process_state.h"
#include "generation/service_protocol.h"
#include "generation/whole_file.h"

namespace seo::cli {
namespace {

using Clock = std::chrono::steady_clock;

std::string TooLarge(const std::string& what, std::uint64_t limit) {
    return what + ": " + Shown(CauseSentence(FailureCause::kFileTooLarge)) + " (at most " + std::to_string(limit) +
           " bytes)";
}

// The article's bytes, or the problem that keeps it from being read.
std::optional<std::string> ReadArticle(const std::string& input, std::uint64_t limit, ConsoleWriter& writer) {
    // "-" reads standard input; the hint to type or paste is shown only when a person is at a
    // terminal there.
    if (input == "-") {
        if (InputIsTerminal()) {
            writer.Error("Type or paste the article, then press " + std::string(EndOfInputKeys()) + ".\n");
        }
        InputRead read = ReadStandardInput(limit);
        if (read.tooLarge) {
            writer.Error(ProblemLine(TooLarge("standard input", limit)));
            return std::nullopt;
        }
        if (read.failed) {
            writer.Error(ProblemLine("standard input cannot be read"));
            return std::nullopt;
        }
        return std::move(read.bytes);
    }
    FileRead read = ReadFileUpTo(input, limit);
    switch (read.problem) {
        case FileRead::Problem::kNone: return std::move(read.bytes);
        case FileRead::Problem::kMissing: writer.Error(ProblemLine("\"" + input + "\": no such file")); break;
        case FileRead::Problem::kFolder: writer.Error(ProblemLine("\"" + input + "\" is a folder, not an article")); break;
        case FileRead::Problem::kTooLarge: writer.Error(ProblemLine(TooLarge("\"" + input + "\"", limit))); break;
        case FileRead::Problem::kUnreadable:
            writer.Error(ProblemLine("\"" + input + "\" cannot be read" + (read.reason.empty() ? "" : ": " + read.reason)));
            break;
    }
    // Every problem case has already written its message, so the caller only has to exit with
    // kWrongUsage.
    return std::nullopt;
}

std::string PassOutcomeName(const ServiceAnswer& answer) {
    if (answer.Ok()) return "done";
    return answer.cause == FailureCause::kCancelled ? "cancelled" : "failed";
}

}  // namespace

int RunRewrite(const ConsoleCommand& command, const Text& endpoint, ConsoleWriter& writer) {
    // The same byte limit applies to a file and to standard input.
    const std::uint64_t limit = LargestFileWithin(BatchMemoryBudget());
    const std::optional<std::string> bytes = ReadArticle(command.input, limit, writer);
    if (!bytes) return kWrongUsage;
    const Text article = ArticleText(*bytes);
    // An article that decodes to empty text is rejected before any request is made.
    if (article.empty()) {
        writer.Error(ProblemLine("the article is empty: nothing was sent"));
        return kWrongUsage;
    }

    ProcessState state;
    std::atomic<bool> interrupted{false};
    // The action captures locals by reference, so it must be cleared with SetInterruptAction
    // before this function returns, as is done right after RunPasses.
    SetInterruptAction([&] {
        interrupted.store(true);
        state.CancelWork();
    });

    const bool multiPass = command.passes > 1;
    Progress progress(writer, command.passes, "passes");
    // A single pass shows no bar; with several, the empty bar is drawn at once, before any pass
    // ends.
    if (multiPass) progress.Draw(true);
    // Plain per-pass lines go to standard error only when there is no bar to draw and no JSON on
    // standard output.
    const bool plainLines = multiPass && !writer.ErrorIsTerminal() && !command.json;
    const std::string path = command.input;
    Clock::time_point passStart = Clock::now();

    // The first callback marks when each pass starts, so the second can time the pass in
    // milliseconds.
    const RunOutcome outcome = RunPasses(
        endpoint, FoldLineBreaks(article), command.passes, state.Exchange(), [&](int) { passStart = Clock::now(); },
        [&](int pass, const ServiceAnswer& answer) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - passStart).count();
            if (command.json) {
                JsonLine line;
                line.Add("path", path)
                    .Add("pass", pass)
                    .Add("passes", command.passes)
                    .Add("outcome", PassOutcomeName(answer))
                    .Add("cause", CauseName(answer.cause))
                    .Add("message", answer.Ok() ? std::string() : Shown(ServiceAnswerReason(answer)))
                    .Add("http_status", answer.httpStatus)
                    .Add("bytes", answer.text.size())
                    .Add("ms", static_cast<std::int64_t>(ms));
                if (answer.Ok()) {
                    // Only a successful pass carries its text and report in the JSON line.
                    line.Add("text", Shown(UnfoldLineBreaks(answer.text))).Add("report", Shown(answer.report));
                }
                writer.Output(line.Line());
            }
            if (plainLines) {
                const std::string which = "pass " + std::to_string(pass) + "/" + std::to_string(command.passes);
                writer.Error(answer.Ok() ? which + " done (" + std::to_string(answer.text.size()) + " bytes, " +
                                               std::to_string(ms) + " ms)\n"
                                         : which + " failed: " + Shown(ServiceAnswerReason(answer)) + "\n");
            }
            if (multiPass) progress.ItemEnded(!answer.Ok());
        });
    // From here on, a Ctrl+C ends the process at once.
    SetInterruptAction({});
    if (multiPass) progress.Finish();

    int status = kAllDone;
    // In JSON mode each pass's text already went out in its own line, so it is not written again.
    if (outcome.completedPasses > 0 && !command.json) {
        std::string text = Shown(UnfoldLineBreaks(outcome.text));
        // A prompt after the text starts on a line of its own.
        if (IsTerminal(Stream::kOutput) && !text.empty() && text.back() != '\n') text += "\n";
        writer.Output(text);
    }
    if (outcome.completedPasses > 0) {
        if (!command.reportFile.empty()) {
            const std::string report = EncodeForFile(Shown(outcome.report) + "\n");
            // Failing to write the report makes the status kSomeFailed when the passes themselves
            // all succeeded.
            if (!WriteWholeFile(Utf8ToNativePath(Utf8View(command.reportFile)), Bytes(report.begin(), report.end()))) {
                writer.Error(ProblemLine("the report cannot be written to \"" + command.reportFile + "\""));
                status = kSomeFailed;
            }
        } else if (!command.json) {
            writer.Error(Shown(outcome.report) + "\n");
        }
    }
    if (outcome.unrepresentable > 0) {
        writer.Error(std::to_string(outcome.unrepresentable) +
                     " characters that code page 936 cannot carry were sent and saved as \"?\".\n");
    }
    // Without a failure, the status is kAllDone unless the report could not be written.
    if (!outcome.Failed()) return status;

    std::string failure = Shown(RunOutcomeCaption(outcome)) + "\n" + Shown(ServiceAnswerDetails(outcome.failure)) + "\n";
    // After a partial run, the text written above is the last completed pass's, and the message
    // says which pass it is.
    if (outcome.completedPasses > 0) {
        failure += (command.json ? "The last text is pass " : "Standard output holds the text of pass ") +
                   std::to_string(outcome.completedPasses) + " of " + std::to_string(outcome.passes) + ".\n";
    }
    writer.Error(failure);
    // An interruption outranks the run's own status.
    if (interrupted.load()) return kInterruptedStatus;
    return RunStatus(outcome);
}

}  // namespace seo::cli
