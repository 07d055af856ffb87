#include "support/child_process.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

namespace seo::test {
namespace {

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

// One argument quoted so that the child's C runtime splits the command line back into it.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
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
        // Backslashes before a quote are doubled, and the quote escaped.
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');  // before the closing quote
    line += L'"';
}

// The end this side keeps and the end the child gets, for one stream.
struct StreamEnds {
    HANDLE ours = nullptr;
    HANDLE child = nullptr;
};

// A pipe whose reading end takes overlapped reads, which an anonymous pipe cannot: a named
// pipe of one instance, its name unique to this process, and the child's end opened at once.
bool OpenOverlappedPipe(StreamEnds& ends, SECURITY_ATTRIBUTES& inheritable) {
    static std::atomic<unsigned> serial{0};
    const std::wstring name = L"\\\\.\\pipe\\seo-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(serial++);
    ends.ours = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                 PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    if (ends.ours == INVALID_HANDLE_VALUE) {
        ends.ours = nullptr;
        return false;
    }
    ends.child = CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ends.child == INVALID_HANDLE_VALUE) {
        CloseHandle(ends.ours);
        ends = {};
        return false;
    }
    return true;
}

StreamEnds Open(ChildProcess::Stream stream, DWORD standardHandle, bool overlapped) {
    StreamEnds ends;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (stream == ChildProcess::Stream::kInherit) {
        HANDLE own = GetStdHandle(standardHandle);
        if (own != nullptr && own != INVALID_HANDLE_VALUE &&
            DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &ends.child, 0, TRUE,
                            DUPLICATE_SAME_ACCESS) == 0) {
            ends.child = nullptr;
        }
    } else if (stream == ChildProcess::Stream::kDiscard) {
        ends.child = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                 OPEN_EXISTING, 0, nullptr);
        if (ends.child == INVALID_HANDLE_VALUE) ends.child = nullptr;
    } else if (overlapped) {
        OpenOverlappedPipe(ends, inheritable);
    } else if (CreatePipe(&ends.ours, &ends.child, &inheritable, 0) != 0) {
        SetHandleInformation(ends.ours, HANDLE_FLAG_INHERIT, 0);
    }
    return ends;
}

void CloseIfOpen(HANDLE handle) {
    if (handle != nullptr) CloseHandle(handle);
}

}  // namespace

struct ChildProcess::Platform {
    HANDLE process = nullptr;
    HANDLE output = nullptr;  // overlapped: a read of it can be waited for with a limit
    HANDLE error = nullptr;
    // The read of the output under way, which outlives a call whose limit passed before it
    // completed: the next call waits for it instead of starting another.
    HANDLE readDone = nullptr;
    OVERLAPPED reading{};
    bool readPending = false;
    char readBuffer[256];
};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments, Stream output,
                           Stream error)
    : platform_(std::make_unique<Platform>()) {
    std::wstring line;
    AppendQuoted(line, Wide(program));
    for (const std::string& argument : arguments) {
        line += L' ';
        AppendQuoted(line, Wide(argument));
    }
    const StreamEnds out = Open(output, STD_OUTPUT_HANDLE, true);
    const StreamEnds err = Open(error, STD_ERROR_HANDLE, false);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out.child;
    startup.hStdError = err.child;
    PROCESS_INFORMATION info{};
    const std::wstring application = Wide(program);
    if (CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                       nullptr, &startup, &info) != 0) {
        CloseHandle(info.hThread);
        platform_->process = info.hProcess;
    }
    CloseIfOpen(out.child);
    CloseIfOpen(err.child);
    platform_->output = out.ours;
    platform_->error = err.ours;
    if (platform_->output != nullptr) platform_->readDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

ChildProcess::~ChildProcess() {
    if (platform_->process != nullptr) {
        TerminateProcess(platform_->process, 1);
        WaitForSingleObject(platform_->process, INFINITE);
        CloseHandle(platform_->process);
    }
    if (platform_->readPending) {
        // The buffer and the OVERLAPPED go with this object: the read must be over first.
        DWORD n = 0;
        CancelIoEx(platform_->output, &platform_->reading);
        GetOverlappedResult(platform_->output, &platform_->reading, &n, TRUE);
    }
    CloseIfOpen(platform_->readDone);
    CloseIfOpen(platform_->output);
    CloseIfOpen(platform_->error);
}

bool ChildProcess::Started() const { return platform_->process != nullptr; }

ChildProcess::Read ChildProcess::ReadOutput(std::string& into, std::chrono::milliseconds limit) {
    Platform& p = *platform_;
    if (p.output == nullptr || p.readDone == nullptr) return Read::kEnd;
    if (!p.readPending) {
        p.reading = OVERLAPPED{};
        p.reading.hEvent = p.readDone;
        ResetEvent(p.readDone);
        // Completed at once or not, the event is set when the read is over.
        if (ReadFile(p.output, p.readBuffer, sizeof p.readBuffer, nullptr, &p.reading) == 0 &&
            GetLastError() != ERROR_IO_PENDING) {
            return Read::kEnd;
        }
        p.readPending = true;
    }
    const auto wait = std::clamp<long long>(limit.count(), 0, INFINITE - 1);
    if (WaitForSingleObject(p.readDone, static_cast<DWORD>(wait)) != WAIT_OBJECT_0) return Read::kNothingYet;
    p.readPending = false;
    DWORD n = 0;
    if (GetOverlappedResult(p.output, &p.reading, &n, FALSE) == 0 || n == 0) return Read::kEnd;
    into.append(p.readBuffer, n);
    return Read::kData;
}

std::string ChildProcess::ReadAllErrors() {
    std::string out;
    if (platform_->error == nullptr) return out;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(platform_->error, buffer, sizeof buffer, &n, nullptr) != 0 && n > 0) out.append(buffer, n);
    return out;
}

void ChildProcess::Stop(int) {
    if (platform_->process != nullptr) TerminateProcess(platform_->process, 1);
}

int ChildProcess::Wait(std::chrono::seconds watchdog) {
    HANDLE process = platform_->process;
    if (process == nullptr) return -1;
    bool killed = false;
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(watchdog).count();
    if (WaitForSingleObject(process, static_cast<DWORD>(limit)) != WAIT_OBJECT_0) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, INFINITE);
        killed = true;
    }
    DWORD code = 0;
    const bool known = GetExitCodeProcess(process, &code) != 0;
    CloseHandle(process);
    platform_->process = nullptr;
    return killed || !known ? -1 : static_cast<int>(code);
}

int ChildProcess::ExitCode(int status) { return status; }

}  // namespace seo::test
