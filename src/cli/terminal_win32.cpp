// The console on Windows: a console stream takes and gives wide characters; anything else (a
// file, a pipe) takes the console's code page, or the system's ANSI code page without a console.
#include "cli/terminal.h"

#include <windows.h>

#include <string>

namespace seo::cli {
namespace {

HANDLE Handle(Stream stream) { return ::GetStdHandle(stream == Stream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE); }

// GetConsoleMode succeeds only on a console handle, so a file or a pipe fails this test.
bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    // The first call only measures the wide length and the second converts into a string of that
    // size; a failed measurement gives an empty string.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

std::string Narrow(std::wstring_view wide, UINT codePage) {
    if (wide.empty()) return {};
    // As in Wide, one call measures and one converts.
    const int length =
        ::WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) {
        ::WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), length, nullptr,
                              nullptr);
    }
    return bytes;
}

// The code page of text that does not go to a console.
UINT OutputCodePage() {
    const UINT console = ::GetConsoleOutputCP();
    // GetConsoleOutputCP gives 0 when the process has no console, so the ANSI code page takes
    // over.
    return console != 0 ? console : ::GetACP();
}

bool WriteAll(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD put = 0;
        // Each write covers at most 1 MiB so its size fits a DWORD; a failed or empty write
        // returns false.
        const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
        if (::WriteFile(handle, bytes.data(), size, &put, nullptr) == 0 || put == 0) return false;
        bytes.remove_prefix(put);
    }
    return true;
}

}  // namespace

bool IsTerminal(Stream stream) { return IsConsole(Handle(stream)); }

int TerminalColumns(Stream stream) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!IsTerminal(stream) || ::GetConsoleScreenBufferInfo(Handle(stream), &info) == 0) return 0;
    // Columns come from the visible window rather than the screen buffer, which may be wider.
    return info.srWindow.Right - info.srWindow.Left + 1;
}

bool WriteText(Stream stream, std::string_view utf8) {
    HANDLE handle = Handle(stream);
    // A redirected stream gets the file encoding: CR LF line breaks in the output code page.
    if (!IsConsole(handle)) return WriteAll(handle, EncodeForFile(utf8));
    std::wstring wide = Wide(utf8);
    std::wstring_view left = wide;
    while (!left.empty()) {
        DWORD put = 0;
        // WriteConsoleW counts wide characters, so put advances left by characters, at most 8192
        // at a time.
        const DWORD size = static_cast<DWORD>(std::min<std::size_t>(left.size(), 8192));
        if (::WriteConsoleW(handle, left.data(), size, &put, nullptr) == 0 || put == 0) return false;
        left.remove_prefix(put);
    }
    return true;
}

std::string EncodeForFile(std::string_view utf8) {
    std::string lines;
    lines.reserve(utf8.size() + utf8.size() / 32);
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // An LF that already follows a CR is kept as is, so "a\r\nb" does not become "a\r\r\nb".
        if (utf8[i] == '\n' && (i == 0 || utf8[i - 1] != '\r')) lines += '\r';
        lines += utf8[i];
    }
    const UINT codePage = OutputCodePage();
    // UTF-8 output needs no conversion; any other code page goes through wide characters first.
    return codePage == CP_UTF8 ? lines : Narrow(Wide(lines), codePage);
}

bool InputIsTerminal() { return IsConsole(::GetStdHandle(STD_INPUT_HANDLE)); }

InputRead ReadStandardInput(std::uint64_t limit) {
    InputRead input;
    HANDLE handle = ::GetStdHandle(STD_INPUT_HANDLE);
    // A console gives wide characters, which are converted to UTF-8 here, while pipes and files
    // give raw bytes.
    if (IsConsole(handle)) {
        // Typed lines, until a line that starts with Ctrl+Z.
        wchar_t chunk[4096];
        for (;;) {
            DWORD got = 0;
            if (::ReadConsoleW(handle, chunk, 4096, &got, nullptr) == 0) {
                input.failed = true;
                return input;
            }
            std::wstring_view piece(chunk, got);
            // Ctrl+Z arrives as the character 0x1A: text after it in the same read is dropped, and
            // a zero-length read also ends input.
            const std::size_t end = piece.find(L'\x1A');
            const bool last = got == 0 || end != std::wstring_view::npos;
            if (end != std::wstring_view::npos) piece = piece.substr(0, end);
            input.bytes += Narrow(piece, CP_UTF8);
            // Here the limit is measured on the UTF-8 bytes gathered so far, after appending.
            if (input.bytes.size() > limit) {
                input.tooLarge = true;
                input.bytes.clear();
                return input;
            }
            if (last) return input;
        }
    }
    char chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (::ReadFile(handle, chunk, sizeof chunk, &got, nullptr) == 0) {
            // The writer closed its end: that is the end of the input.
            if (::GetLastError() != ERROR_BROKEN_PIPE) input.failed = true;
            return input;
        }
        if (got == 0) return input;
        if (input.bytes.size() + got > limit) {
            input.tooLarge = true;
            input.bytes.clear();
            return input;
        }
        input.bytes.append(chunk, got);
    }
}

std::string_view EndOfInputKeys() { return "Ctrl+Z, Enter"; }

}  // namespace seo::cli
