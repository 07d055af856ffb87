// The probes of the tests' answer helper on Windows. An answer "probe:NAME[:ARGUMENT]" makes the
// attempt NAME and writes back what came of it: "done", "refused ERROR", or what it read of its
// own token. Windows refuses rather than kills, so every probe comes back.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "json/answer_helper/side.h"

namespace seo {
namespace {

std::string Outcome(bool done) {
    return done ? std::string("done") : "refused " + std::to_string(::GetLastError());
}

std::wstring Wide(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                             static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return wide;
}

std::string WriteNewFile(const std::string& path) {
    const HANDLE file =
        ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    const std::string outcome = Outcome(file != INVALID_HANDLE_VALUE);
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    return outcome;
}

// A second process: this same program, which ends at once for want of arguments.
std::string StartProcess() {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const bool started = ::CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                          nullptr, &startup, &process);
    const std::string outcome = Outcome(started);
    if (started) {
        ::WaitForSingleObject(process.hProcess, INFINITE);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    return outcome;
}

// The token's integrity level (its label's last part) and how many privileges it holds.
std::string TokenFacts() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return Outcome(false);
    alignas(8) unsigned char buffer[4096];
    DWORD size = 0;
    std::string facts;
    if (::GetTokenInformation(token, TokenIntegrityLevel, buffer, sizeof buffer, &size)) {
        const PSID label = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer)->Label.Sid;
        facts += "integrity " + std::to_string(*::GetSidSubAuthority(label, *::GetSidSubAuthorityCount(label) - 1));
    }
    if (::GetTokenInformation(token, TokenPrivileges, buffer, sizeof buffer, &size)) {
        facts += " privileges " + std::to_string(reinterpret_cast<TOKEN_PRIVILEGES*>(buffer)->PrivilegeCount);
    }
    ::CloseHandle(token);
    return facts;
}

}  // namespace

void NoteProbeFacts() {}

void MakeProbeCall(const Text& answer) {
    const std::string_view text = answer;
    if (text.substr(0, 6) != "probe:") return;
    std::string_view name = text.substr(6);
    std::string argument;
    if (const std::size_t colon = name.find(':'); colon != std::string_view::npos) {
        argument = std::string(name.substr(colon + 1));
        name = name.substr(0, colon);
    }
    std::string reply = "unknown probe";
    if (name == "write-file") reply = WriteNewFile(argument);
    if (name == "start-process") reply = StartProcess();
    if (name == "token") reply = TokenFacts();
    WriteWholeReply(reply);
    std::_Exit(0);
}

}  // namespace seo
