#include "json/answer_helper/launch.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "json/answer_helper/token_win32.h"
#include "json/answer_process.h"

namespace seo {
namespace {

using Clock = std::chrono::steady_clock;

class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    HANDLE* out() { return &handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    void Close() {
        if (handle_) ::CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

std::wstring HelperPath(const char* helperName) {
    static const std::wstring folder = [] {
        std::wstring program(MAX_PATH, L'\0');
        for (;;) {
            const DWORD size = ::GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
            if (size == 0) return std::wstring();
            if (size < program.size()) {
                program.resize(size);
                break;
            }
            program.resize(program.size() * 2);
        }
        return program.substr(0, program.find_last_of(L"\\/") + 1);
    }();
    if (folder.empty()) return {};
    const std::string name = std::string(helperName) + ".exe";
    return folder + std::wstring(name.begin(), name.end());
}

// The helper reads its arguments in the system's code page, so they travel through it.
std::wstring Widen(const std::string& text) {
    if (text.empty()) return {};
    const int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// One argument, quoted so the C runtime splits the command line back into the same argument.
void AppendArgument(std::wstring* line, const std::wstring& argument) {
    if (!line->empty()) line->push_back(L' ');
    line->push_back(L'"');
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows them.
        line->append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line->push_back(c);
    }
    line->append(2 * backslashes, L'\\');
    line->push_back(L'"');
}

// Applied while the helper is still suspended, so the answer never runs without them. The
// kernel ends the helper with the last handle to its job, so it never outlives this program.
bool LimitHelper(HANDLE job, HANDLE port, const ScriptLimits& limits, std::size_t answerSize) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION information{};
    JOBOBJECT_BASIC_LIMIT_INFORMATION& basic = information.BasicLimitInformation;
    basic.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_TIME | JOB_OBJECT_LIMIT_PROCESS_MEMORY |
                       JOB_OBJECT_LIMIT_ACTIVE_PROCESS | JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE |
                       JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(limits.timePerCall + kAnswerGrace).count();
    basic.PerProcessUserTimeLimit.QuadPart = static_cast<LONGLONG>(seconds) * 10'000'000;
    // No new processes: the helper is the job's only one.
    basic.ActiveProcessLimit = 1;
    // The engine's heap, the answer in both encodings and the program itself.
    information.ProcessMemoryLimit = 2 * limits.memoryBytes + 4 * answerSize + (std::size_t{256} << 20);
    if (!::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &information, sizeof information))
        return false;
    // No desktop, clipboard, atoms or other processes' windows, no system settings, no log-off.
    // Wine accepts this and enforces none of it, nor the limits above.
    JOBOBJECT_BASIC_UI_RESTRICTIONS desktop{};
    desktop.UIRestrictionsClass = JOB_OBJECT_UILIMIT_DESKTOP | JOB_OBJECT_UILIMIT_DISPLAYSETTINGS |
                                  JOB_OBJECT_UILIMIT_EXITWINDOWS | JOB_OBJECT_UILIMIT_GLOBALATOMS |
                                  JOB_OBJECT_UILIMIT_HANDLES | JOB_OBJECT_UILIMIT_READCLIPBOARD |
                                  JOB_OBJECT_UILIMIT_SYSTEMPARAMETERS | JOB_OBJECT_UILIMIT_WRITECLIPBOARD;
    if (!::SetInformationJobObject(job, JobObjectBasicUIRestrictions, &desktop, sizeof desktop)) return false;
    // The port hears when the kernel ends the helper for its processor time.
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{};
    association.CompletionKey = job;
    association.CompletionPort = port;
    ::SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation, &association, sizeof association);
    return true;
}

// Starts the helper suspended, under its restricted token, holding only its two pipe ends, and
// puts it in the job.
bool Spawn(const char* helperName, HANDLE input, HANDLE output, HANDLE job, HANDLE port,
           const ScriptLimits& limits, const Text& variableName, std::size_t answerSize,
           PROCESS_INFORMATION* process, bool* restrictedToken) {
    const std::wstring path = HelperPath(helperName);
    if (path.empty()) return false;
    std::wstring line;
    AppendArgument(&line, path);
    AppendArgument(&line, std::to_wstring(limits.timePerCall.count()));
    AppendArgument(&line, std::to_wstring(limits.memoryBytes));
    AppendArgument(&line, Widen(variableName));

    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> storage(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return false;
    // Only these two are inherited, whatever else this program holds inheritable.
    HANDLE inherited[] = {input, output};
    bool started = ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                               sizeof inherited, nullptr, nullptr);
    if (started) {
        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof startup;
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = input;
        startup.StartupInfo.hStdOutput = output;
        startup.StartupInfo.hStdError = nullptr;
        const DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT;
        // A restricted version of this program's own token needs no privilege to start with.
        const HANDLE token = CreateHelperToken();
        started = token && ::CreateProcessAsUserW(token, path.c_str(), line.data(), nullptr, nullptr, TRUE, flags,
                                                  nullptr, nullptr, &startup.StartupInfo, process);
        if (token) ::CloseHandle(token);
        *restrictedToken = started;
        // Where the system gives no such token or starts nothing under it, the job's limits are
        // what is left.
        if (!started) {
            started = ::CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                                       &startup.StartupInfo, process);
        }
    }
    ::DeleteProcThreadAttributeList(attributes);
    if (!started) return false;
    if (!LimitHelper(job, port, limits, answerSize) || !::AssignProcessToJobObject(job, process->hProcess)) {
        ::TerminateProcess(process->hProcess, 1);
        ::WaitForSingleObject(process->hProcess, INFINITE);
        ::CloseHandle(process->hThread);
        ::CloseHandle(process->hProcess);
        return false;
    }
    ::ResumeThread(process->hThread);
    ::CloseHandle(process->hThread);
    return true;
}

void EndHelper(HANDLE job, HANDLE process) {
    ::TerminateJobObject(job, 1);
    ::TerminateProcess(process, 1);
}

// Ends the helper at the deadline unless told first that it has ended. Its end breaks the pipes,
// and with them the read or write the caller is blocked in; should a copy of the helper's ends
// have leaked into another process, the caller's blocked call is cancelled as well, until it
// returns.
class Watchdog {
public:
    Watchdog(HANDLE stop, HANDLE job, HANDLE process, Clock::time_point deadline)
        : stop_(stop),
          caller_(::OpenThread(THREAD_TERMINATE, FALSE, ::GetCurrentThreadId())),
          thread_([this, job, process, deadline] {
              const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
              const DWORD wait = static_cast<DWORD>(std::clamp<long long>(left, 0, INFINITE - 1));
              if (::WaitForSingleObject(stop_, wait) != WAIT_TIMEOUT) return;
              fired_ = true;
              EndHelper(job, process);
              do {
                  if (caller_) ::CancelSynchronousIo(caller_.get());
              } while (::WaitForSingleObject(stop_, 50) == WAIT_TIMEOUT);
          }) {}
    ~Watchdog() { Stop(); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    void Stop() {
        if (!thread_.joinable()) return;
        ::SetEvent(stop_);
        thread_.join();
    }
    bool Fired() const { return fired_; }

private:
    const HANDLE stop_;
    Handle caller_;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

enum class Exchange { kDone, kNotStarted, kTooLarge };

bool WriteWhole(HANDLE pipe, const Text& answer) {
    std::size_t sent = 0;
    while (sent < answer.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(answer.size() - sent, 1 << 20));
        DWORD written = 0;
        if (!::WriteFile(pipe, answer.data() + sent, chunk, &written, nullptr)) return false;
        sent += written;
    }
    return true;
}

// Waits for the start byte, sends the whole answer and reads the reply until the helper closes
// its end. The helper reads all of the answer before it writes, so one thread does both.
Exchange Talk(Handle* toHelper, HANDLE fromHelper, const Text& answer, std::size_t replyLimit,
              std::string* reply) {
    char byte = 0;
    DWORD got = 0;
    if (!::ReadFile(fromHelper, &byte, 1, &got, nullptr) || got != 1 || byte != kAnswerHelperStarted) {
        return Exchange::kNotStarted;
    }
    // A helper that stops reading still gets its reply read: its ending tells why it stopped.
    WriteWhole(toHelper->get(), answer);
    toHelper->Close();
    char buffer[64 * 1024];
    while (::ReadFile(fromHelper, buffer, sizeof buffer, &got, nullptr)) {
        reply->append(buffer, got);
        if (reply->size() > replyLimit) return Exchange::kTooLarge;
    }
    return Exchange::kDone;
}

// Whether the kernel ended the helper for its processor time.
bool EndedForProcessTime(HANDLE port, DWORD exitCode) {
    if (exitCode == ERROR_NOT_ENOUGH_QUOTA) return true;
    DWORD message = 0;
    ULONG_PTR key = 0;
    LPOVERLAPPED detail = nullptr;
    while (::GetQueuedCompletionStatus(port, &message, &key, &detail, 0)) {
        if (message == JOB_OBJECT_MSG_END_OF_PROCESS_TIME) return true;
    }
    return false;
}

}  // namespace

HelperRun RunAnswerHelper(const char* helperName, const Text& answer, const Text& variableName,
                          const ScriptLimits& limits, Clock::time_point deadline, std::size_t replyLimit) {
    HelperRun run;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle helperInput, toHelper, fromHelper, helperOutput;
    if (!::CreatePipe(helperInput.out(), toHelper.out(), &inheritable, 0) ||
        !::CreatePipe(fromHelper.out(), helperOutput.out(), &inheritable, 0)) {
        return run;
    }
    ::SetHandleInformation(toHelper.get(), HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(fromHelper.get(), HANDLE_FLAG_INHERIT, 0);
    Handle job(::CreateJobObjectW(nullptr, nullptr));
    Handle port(::CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1));
    // Without its event the watchdog could not wait, so no helper starts without one.
    Handle stop(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!job || !port || !stop) return run;
    PROCESS_INFORMATION started{};
    const bool spawned = Spawn(helperName, helperInput.get(), helperOutput.get(), job.get(), port.get(), limits,
                               variableName, answer.size(), &started, &run.restrictedToken);
    // Only the helper holds its ends now, so its end breaks the pipes.
    helperInput.Close();
    helperOutput.Close();
    if (!spawned) return run;
    Handle process(started.hProcess);

    Exchange exchange;
    DWORD exitCode = 0;
    bool deadlineReached = false;
    {
        Watchdog watchdog(stop.get(), job.get(), process.get(), deadline);
        exchange = Talk(&toHelper, fromHelper.get(), answer, replyLimit, &run.reply);
        if (exchange != Exchange::kDone) EndHelper(job.get(), process.get());
        ::WaitForSingleObject(process.get(), INFINITE);
        watchdog.Stop();
        deadlineReached = watchdog.Fired();
        ::GetExitCodeProcess(process.get(), &exitCode);
    }

    if (deadlineReached || exchange == Exchange::kNotStarted) {
        run.end = HelperRun::End::kDeadline;
    } else if (exchange == Exchange::kTooLarge) {
        run.end = HelperRun::End::kReplyTooLarge;
    } else if (EndedForProcessTime(port.get(), exitCode)) {
        run.end = HelperRun::End::kCpuLimit;
    } else if (exitCode > 0xFF) {
        // An exception's code: the job ends a helper that faults instead of reporting it.
        run.end = HelperRun::End::kAbnormal;
    } else {
        run.end = HelperRun::End::kExited;
        run.exitCode = static_cast<int>(exitCode);
    }
    return run;
}

}  // namespace seo
