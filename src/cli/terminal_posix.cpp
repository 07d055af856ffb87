// The terminal on POSIX: isatty and the window-size request; text goes out as UTF-8 bytes.
#include "cli/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace seo::cli {
namespace {

int Descriptor(Stream stream) { return stream == Stream::kOutput ? STDOUT_FILENO : STDERR_FILENO; }

}  // namespace

bool IsTerminal(Stream stream) { return ::isatty(Descriptor(stream)) == 1; }

int TerminalColumns(Stream stream) {
    winsize size{};
    // A stream that is not a terminal returns 0 without making the window-size request.
    if (!IsTerminal(stream) || ::ioctl(Descriptor(stream), TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

bool WriteText(Stream stream, std::string_view utf8) {
    const int fd = Descriptor(stream);
    // write may take only part of the text, so the loop resumes where it stopped, retries on
    // EINTR, and gives up on an error or a zero-byte write.
    while (!utf8.empty()) {
        const ssize_t put = ::write(fd, utf8.data(), utf8.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        utf8.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// On POSIX a file gets the same UTF-8 bytes the terminal does.
std::string EncodeForFile(std::string_view utf8) { return std::string(utf8); }

bool InputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

InputRead ReadStandardInput(std::uint64_t limit) {
    InputRead input;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            input.failed = true;
            return input;
        }
        // Zero bytes read means end of input, as when Ctrl+D is pressed on an empty terminal line.
        if (got == 0) return input;
        // The limit is checked before appending, so a chunk that would pass it drops everything
        // read and ends reading.
        if (input.bytes.size() + static_cast<std::size_t>(got) > limit) {
            input.tooLarge = true;
            input.bytes.clear();
            return input;
        }
        input.bytes.append(chunk, static_cast<std::size_t>(got));
    }
}

std::string_view EndOfInputKeys() { return "Ctrl+D"; }

}  // namespace seo::cli
