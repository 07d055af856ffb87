#pragma once
// The platform's web browser control, hosted in place inside a window of ours.
#include <windows.h>

#include <memory>
#include <string>

namespace seo::win32 {

class BrowserSite;

class BrowserHost {
public:
    // The control embedded in `window`, filling it, navigating to the address. Null when the
    // control cannot show a page here: it is missing, or no HTML engine is installed for it.
    static std::unique_ptr<BrowserHost> Create(HWND window, const std::wstring& address);
    ~BrowserHost();
    BrowserHost(const BrowserHost&) = delete;
    BrowserHost& operator=(const BrowserHost&) = delete;

    void Resize();

private:
    BrowserHost() = default;
    BrowserSite* site_ = nullptr;
};

// Whether the browser control has an HTML engine to render with.
bool HtmlEngineAvailable();

}  // namespace seo::win32
