/*
 * Helpers for the flow tests. They read the environment in wide or UTF-8 form and read or write
 * whole files as bytes. They count the newlines of a request log. A temporary folder makes a fresh
 * directory and, when destroyed, deletes its plain files and then the directory itself.
 */
#include "flow_helpers.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "win32/wide_text.h"

namespace seo::win32::testing {

std::wstring WideEnvironment(const wchar_t* name) {
    // 32768 characters is the largest value an environment variable can hold. A length of 0 (unset
    // or empty) or one that did not fit both give an empty result.
    std::wstring value(32768, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (length == 0 || length >= value.size()) return {};
    value.resize(length);
    return value;
}

std::string Environment(const wchar_t* name) { return WideToUtf8(WideEnvironment(name)); }

TemporaryFolder::TemporaryFolder() {
    wchar_t base[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, base);
    // Tries names from the process id times 1000 upward until one is created; process 42 tries
    // seo-win32-42000, then 42001, and so on.
    for (unsigned n = ::GetCurrentProcessId() * 1000u;; ++n) {
        path_ = std::wstring(base) + L"seo-win32-" + std::to_wstring(n);
        if (::CreateDirectoryW(path_.c_str(), nullptr)) break;
    }
}

// Only plain files are deleted, so a subfolder would make RemoveDirectoryW fail.
TemporaryFolder::~TemporaryFolder() {
    for (const std::wstring& name : Names()) ::DeleteFileW(File(name).c_str());
    ::RemoveDirectoryW(path_.c_str());
}

std::vector<std::wstring> TemporaryFolder::Names() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((path_ + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        // Directories, "." and ".." among them, are left out.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(found.cFileName);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

Bytes ReadBytes(const std::wstring& path) {
    // A file that cannot be opened reads as empty bytes.
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    std::ofstream file(std::filesystem::path(path), std::ios::binary);
    file << bytes;
}

std::size_t CountLines(const std::wstring& path) {
    const Bytes logged = ReadBytes(path);
    // Only '\n' is counted, so a last line without a line break is not counted.
    return static_cast<std::size_t>(std::count(logged.begin(), logged.end(), '\n'));
}

}  // namespace seo::win32::testing
