/*
 * Starts the console program with CreateProcessW, its standard input opened from a file or NUL and
 * its output and errors sent through two pipes. A reader thread per pipe fills the shared buffers
 * under the mutex and notifies grew for WaitForError. Finish waits up to five minutes, terminates
 * a child still running, joins both readers and converts both streams to UTF-8 with "\n" line
 * breaks.
 */
#include "cli/console_child.h"

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace seo::cli_test {
namespace {

constexpr DWORD kWatchdogMilliseconds = 5 * 60 * 1000;

// An empty text returns early, since a zero length would make the size query fail.
std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

// One argument quoted so that the child splits the command line back into it.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
    // A non-empty argument without space, tab, newline, vertical tab or quote goes in bare; an
    // empty one becomes a pair of quotes.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Held backslashes before a quote are doubled and one more escapes the quote, so one
        // backslash then a quote becomes three backslashes then a quote; elsewhere they go in
        // unchanged.
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

// What the program wrote outside a console, in the code page it writes there, as UTF-8 with
// "\n" line breaks.
std::string Utf8Lines(const std::string& bytes) {
    if (bytes.empty()) return {};
    // The code page of this process's console output, or the ANSI code page when
    // GetConsoleOutputCP returns 0.
    const UINT codePage = GetConsoleOutputCP() != 0 ? GetConsoleOutputCP() : GetACP();
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), length);
    const int utf8Length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(utf8Length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), utf8Length, nullptr, nullptr);
    std::string lines;
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        // Only a CR directly followed by LF is dropped; a lone CR stays.
        if (utf8[at] == '\r' && at + 1 < utf8.size() && utf8[at + 1] == '\n') continue;
        lines += utf8[at];
    }
    return lines;
}

}  // namespace

struct ConsoleChild::Platform {
    HANDLE process = nullptr;
    std::mutex mutex;
    std::condition_variable grew;
    std::string output;
    std::string errors;
    bool errorsClosed = false;
    std::thread outputReader;
    std::thread errorReader;

    void Read(HANDLE pipe, std::string& into, bool isErrors) {
        char buffer[4096];
        for (;;) {
            DWORD got = 0;
            const BOOL read = ReadFile(pipe, buffer, sizeof buffer, &got, nullptr);
            std::lock_guard lock(mutex);
            // A failed read, as on a pipe whose writers have all closed, ends the loop the same as
            // zero bytes.
            if (!read || got == 0) {
                if (isErrors) errorsClosed = true;
                grew.notify_all();
                break;
            }
            into.append(buffer, got);
            grew.notify_all();
        }
        CloseHandle(pipe);
    }
};

ConsoleChild::ConsoleChild(const std::vector<std::string>& arguments, const std::string& input)
    : platform_(std::make_unique<Platform>()) {
    const std::wstring program = Wide(ConsoleProgram());
    std::wstring line;
    AppendQuoted(line, program);
    for (const std::string& argument : arguments) {
        line += L' ';
        AppendQuoted(line, Wide(argument));
    }
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // Opened inheritable so the child can use it as standard input; a missing file gives
    // INVALID_HANDLE_VALUE, passed on as is.
    HANDLE in = CreateFileW(input.empty() ? L"NUL" : Wide(input).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0, nullptr);
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    CreatePipe(&outRead, &outWrite, &inheritable, 0);
    CreatePipe(&errRead, &errWrite, &inheritable, 0);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION info{};
    // Handle inheritance is what gives the child the three standard handles.
    if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                       &startup, &info) != 0) {
        CloseHandle(info.hThread);
        platform_->process = info.hProcess;
    }
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
    // Closing the parent's write ends lets the readers' ReadFile fail once the child's copies
    // close; after a failed start they end at once.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    Platform* p = platform_.get();
    p->outputReader = std::thread([p, outRead] { p->Read(outRead, p->output, false); });
    p->errorReader = std::thread([p, errRead] { p->Read(errRead, p->errors, true); });
}

ConsoleChild::~ConsoleChild() {
    if (platform_->process != nullptr) {
        TerminateProcess(platform_->process, 1);
        WaitForSingleObject(platform_->process, INFINITE);
        CloseHandle(platform_->process);
    }
    if (platform_->outputReader.joinable()) platform_->outputReader.join();
    if (platform_->errorReader.joinable()) platform_->errorReader.join();
}

bool ConsoleChild::Started() const { return platform_->process != nullptr; }

bool ConsoleChild::WaitForError(const std::string& text) {
    std::unique_lock lock(platform_->mutex);
    platform_->grew.wait(lock, [&] {
        return platform_->errors.find(text) != std::string::npos || platform_->errorsClosed;
    });
    return platform_->errors.find(text) != std::string::npos;
}

// No signals on Windows: this does nothing.
void ConsoleChild::Signal(int) {}

ConsoleChild::Result ConsoleChild::Finish() {
    Result result;
    HANDLE process = platform_->process;
    if (process == nullptr) return result;
    bool killed = false;
    // A timeout or failed wait counts as a hang: the child is terminated and its status reported
    // as -1.
    if (WaitForSingleObject(process, kWatchdogMilliseconds) != WAIT_OBJECT_0) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, INFINITE);
        killed = true;
    }
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    platform_->process = nullptr;
    platform_->outputReader.join();
    platform_->errorReader.join();
    result.status = killed ? -1 : static_cast<int>(code);
    std::lock_guard lock(platform_->mutex);
    result.rawOutput = platform_->output;
    result.rawErrors = platform_->errors;
    // Raw bytes stay as read; the checked text is decoded and loses CR before LF.
    result.output = Utf8Lines(result.rawOutput);
    result.errors = Utf8Lines(result.rawErrors);
    return result;
}

}  // namespace seo::cli_test
