#pragma once
// Everything the program writes to standard output and standard error, from any thread, in
// whole lines that never mix. On a terminal, standard error may carry a progress line that is
// redrawn in place: other lines are written above it and it is drawn again below them.
#include <mutex>
#include <string>
#include <string_view>

#include "cli/terminal.h"

namespace seo::cli {

class ConsoleWriter {
public:
    ConsoleWriter();

    // UTF-8, each piece ending with "\n" (a line or several).
    void Output(std::string_view utf8);
    void Error(std::string_view utf8);

    // Whether standard error is a terminal, where a progress line can be drawn in place.
    bool ErrorIsTerminal() const { return errorIsTerminal_; }
    int ErrorColumns() const { return TerminalColumns(Stream::kError); }

    // The progress line (ASCII, no line break), drawn over the one before.
    void ShowProgress(std::string line);
    // The progress line stays as last drawn; what follows starts below it.
    void EndProgress();

private:
    void Write(Stream stream, std::string_view utf8);
    void ClearProgress();
    void DrawProgress();

    const bool errorIsTerminal_;
    std::mutex mutex_;
    std::string progress_;
    std::size_t drawnLength_ = 0;
    bool progressShown_ = false;
};

}  // namespace seo::cli
