#pragma once
// What the flow tests share: the environment with-service sets, temporary folders and files,
// and the stand-in's request log.
#include <windows.h>

#include <string>
#include <vector>

#include "text/types.h"

namespace seo::win32::testing {

std::wstring WideEnvironment(const wchar_t* name);
std::string Environment(const wchar_t* name);

// A fresh folder under the temporary folder, removed with what it holds.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::wstring& Path() const { return path_; }
    std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }
    std::vector<std::wstring> Names() const;

private:
    std::wstring path_;
};

Bytes ReadBytes(const std::wstring& path);
void WriteBytes(const std::wstring& path, const std::string& bytes);

// The lines of a request log: one a request.
std::size_t CountLines(const std::wstring& path);

}  // namespace seo::win32::testing
