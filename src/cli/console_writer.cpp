/*
 * Writes text to standard output or standard error from any thread under one mutex, keeping a
 * progress line at the bottom of standard error. Each write first blanks the progress line, writes
 * its text, then redraws the line. Progress is drawn only when standard error is a terminal.
 * ClearProgress and DrawProgress expect the mutex to be held already.
 */
#include "cli/console_writer.h"

namespace seo::cli {

ConsoleWriter::ConsoleWriter() : errorIsTerminal_(IsTerminal(Stream::kError)) {}

void ConsoleWriter::Output(std::string_view utf8) { Write(Stream::kOutput, utf8); }

void ConsoleWriter::Error(std::string_view utf8) { Write(Stream::kError, utf8); }

void ConsoleWriter::Write(Stream stream, std::string_view utf8) {
    std::lock_guard lock(mutex_);
    const bool redraw = progressShown_;
    if (redraw) ClearProgress();
    WriteText(stream, utf8);
    if (redraw) DrawProgress();
}

void ConsoleWriter::ShowProgress(std::string line) {
    // Tested before locking, since errorIsTerminal_ is set once at construction.
    if (!errorIsTerminal_) return;
    std::lock_guard lock(mutex_);
    progress_ = std::move(line);
    DrawProgress();
}

void ConsoleWriter::EndProgress() {
    std::lock_guard lock(mutex_);
    if (!progressShown_) return;
    // The newline leaves the last progress line on the screen.
    WriteText(Stream::kError, "\n");
    progressShown_ = false;
    drawnLength_ = 0;
}

// Back to the start of the line, blanks over what was drawn, and back again.
void ConsoleWriter::ClearProgress() {
    std::string blanks = "\r";
    blanks.append(drawnLength_, ' ').append("\r");
    WriteText(Stream::kError, blanks);
    progressShown_ = false;
    drawnLength_ = 0;
}

void ConsoleWriter::DrawProgress() {
    std::string line = "\r" + progress_;
    // Blanks over the rest of a longer line drawn before.
    if (drawnLength_ > progress_.size()) line.append(drawnLength_ - progress_.size(), ' ');
    WriteText(Stream::kError, line);
    drawnLength_ = progress_.size();
    progressShown_ = true;
}

}  // namespace seo::cli
