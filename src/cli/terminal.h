#pragma once
// The console the program writes to and reads from, through the platform's own calls
// (terminal_posix.cpp, terminal_win32.cpp). Texts cross this seam as UTF-8; each platform writes
// them in its terminal's encoding.
#include <cstdint>
#include <string>
#include <string_view>

namespace seo::cli {

enum class Stream { kOutput, kError };

// Whether the stream is a terminal (a console on Windows) a person watches.
bool IsTerminal(Stream stream);

// How many columns the stream's terminal has; 0 when it is none or cannot tell.
int TerminalColumns(Stream stream);

// Writes UTF-8 text whose line breaks are "\n" in the terminal's encoding: UTF-8 on POSIX; on
// Windows wide characters where the stream is a console, otherwise the console's code page (the
// system's ANSI code page without a console) with CR LF line breaks. False when it could not all
// be written.
bool WriteText(Stream stream, std::string_view utf8);

// The same text as WriteText would put into a file standard output is sent to.
std::string EncodeForFile(std::string_view utf8);

// Whether standard input is a terminal a person types at.
bool InputIsTerminal();

// Standard input, up to `limit` bytes: read as bytes, except from a Windows console, which gives
// UTF-8. `tooLarge` once more than `limit` bytes came (reading stops there); `failed` when it
// could not be read.
struct InputRead {
    std::string bytes;
    bool tooLarge = false;
    bool failed = false;
};
InputRead ReadStandardInput(std::uint64_t limit);

// What a person presses to end typed input.
std::string_view EndOfInputKeys();

}  // namespace seo::cli
