/*
 * Saves the current user's proxy values under the Internet Settings registry keys, resets them to
 * a direct connection, and lets a test write a proxy into both the text values and the binary
 * connection blob. The constructor records each value's type and raw bytes, or its absence, before
 * its first write, so every later Set works on top of a saved state. The destructor rewrites or
 * deletes each saved value in kValues order. It then removes the Connections key if construction
 * had to create it.
 */
#include <windows.h>

#include <cstdint>
#include <optional>
#include <stdexcept>

#include "user_proxy_setting.h"

namespace seo::test {
namespace {

constexpr const wchar_t* kSettingsKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr const wchar_t* kConnectionsKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";

// The values Internet Options writes. Wine 8 reads only the binary one; Windows keeps both.
struct ValueName {
    const wchar_t* key;
    const wchar_t* name;
};
// The values saved at construction and restored at destruction, so any value SetInternetOptions
// writes must appear here.
constexpr ValueName kValues[] = {
    {kSettingsKey, L"ProxyEnable"},   {kSettingsKey, L"ProxyServer"},
    {kSettingsKey, L"ProxyOverride"}, {kSettingsKey, L"AutoConfigURL"},
    {kConnectionsKey, L"DefaultConnectionSettings"},
};

// Flags of the binary settings.
constexpr std::uint32_t kDirect = 1;
constexpr std::uint32_t kFixedProxy = 2;
constexpr std::uint32_t kScript = 4;
constexpr std::uint32_t kDetect = 8;

// RegCreateKeyExW opens the key or creates it when missing, so a fresh profile still works. The
// caller owns the returned handle and must close it; failure throws instead of returning null.
HKEY OpenKey(const wchar_t* path) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        throw std::runtime_error("cannot open the Internet Settings key");
    }
    return key;
}

// The key is closed before the result is checked, so a failed write does not leak the handle
// before the throw.
void WriteValue(const wchar_t* path, const wchar_t* name, DWORD type, const void* data, DWORD size) {
    const HKEY key = OpenKey(path);
    const LONG result = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) throw std::runtime_error("cannot write an Internet Settings value");
}

// The result of RegDeleteValueW is ignored, so deleting a value that does not exist is not an
// error.
void DeleteValue(const wchar_t* path, const wchar_t* name) {
    const HKEY key = OpenKey(path);
    RegDeleteValueW(key, name);
    RegCloseKey(key);
}

// An empty text deletes the value rather than writing an empty string. Each byte widens to one
// wchar_t, and the size counts the terminator: "ab" is written as (2 + 1) * 2 = 6 bytes.
void WriteText(const wchar_t* path, const wchar_t* name, const std::string& text) {
    if (text.empty()) return DeleteValue(path, name);
    const std::wstring wide(text.begin(), text.end());
    WriteValue(path, name, REG_SZ, wide.c_str(), static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
}

// Appends the four bytes low byte first, e.g. 258 becomes 02 01 00 00.
void AppendNumber(std::string& blob, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) blob += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A length-prefixed field: "ab" becomes 02 00 00 00 'a' 'b', and an empty text is four zero bytes.
void AppendText(std::string& blob, const std::string& text) {
    AppendNumber(blob, static_cast<std::uint32_t>(text.size()));
    blob += text;
}

}  // namespace

struct UserProxySetting::Saved {
    const wchar_t* key;
    const wchar_t* name;
    // When present, the registry type to write the raw bytes back with.
    std::optional<DWORD> type;  // absent: the value did not exist
    // The value's raw bytes exactly as read, including any terminator of a text value.
    std::string data;
};

UserProxySetting::UserProxySetting() {
    HKEY connections = nullptr;
    // True when the Connections key did not exist yet; OpenKey in the loop below then creates it,
    // and the destructor deletes it again.
    connectionsKeyMade_ =
        RegOpenKeyExW(HKEY_CURRENT_USER, kConnectionsKey, 0, KEY_QUERY_VALUE, &connections) != ERROR_SUCCESS;
    // The handle is non-null only when the open succeeded.
    if (connections) RegCloseKey(connections);
    for (const ValueName& value : kValues) {
        const HKEY key = OpenKey(value.key);
        DWORD type = 0;
        DWORD size = 0;
        Saved saved{value.key, value.name, std::nullopt, {}};
        // The first query passes no buffer and only learns the type and size; the second fills a
        // buffer of that size.
        if (RegQueryValueExW(key, value.name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
            saved.data.resize(size);
            if (RegQueryValueExW(key, value.name, nullptr, &type, reinterpret_cast<BYTE*>(saved.data.data()),
                                 &size) == ERROR_SUCCESS) {
                saved.type = type;
                // Trims to the size the second query reports, in case it wrote fewer bytes.
                saved.data.resize(size);
            }
        }
        RegCloseKey(key);
        saved_.push_back(std::move(saved));
    }
    // Starts each test from no proxy: ProxyEnable 0, the three text values deleted, and a blob
    // carrying only kDirect.
    SetInternetOptions({});
}

UserProxySetting::~UserProxySetting() {
    for (const Saved& saved : saved_) {
        try {
            // A value absent at construction is deleted, so values a test added do not stay
            // behind.
            if (saved.type) {
                WriteValue(saved.key, saved.name, *saved.type, saved.data.data(),
                           static_cast<DWORD>(saved.data.size()));
            } else {
                DeleteValue(saved.key, saved.name);
            }
        } catch (const std::exception&) {
            // Put back what can be; a destructor does not throw.
        }
    }
    // Done last, after the loop has written into the Connections key.
    if (connectionsKeyMade_) RegDeleteKeyW(HKEY_CURRENT_USER, kConnectionsKey);
}

// Writes the text values first and the binary blob after, from the same options, so both forms
// describe one setting.
void UserProxySetting::SetInternetOptions(const InternetOptions& options) {
    const DWORD enable = options.enabled ? 1 : 0;
    WriteValue(kSettingsKey, L"ProxyEnable", REG_DWORD, &enable, sizeof enable);
    WriteText(kSettingsKey, L"ProxyServer", options.proxyList);
    WriteText(kSettingsKey, L"ProxyOverride", options.bypass);
    WriteText(kSettingsKey, L"AutoConfigURL", options.scriptUrl);

    // The layout Internet Options saves: a version, a change counter, the flags, then the
    // proxy list, the bypass list and the script's address, each after its length.
    std::uint32_t flags = kDirect;
    // For example, enabled with a script and no detection gives 1 | 2 | 4 = 7.
    if (options.enabled) flags |= kFixedProxy;
    if (!options.scriptUrl.empty()) flags |= kScript;
    if (options.autoDetect) flags |= kDetect;
    // Shared by every instance and incremented on each call, so no two blobs written in one
    // process carry the same counter.
    static std::uint32_t counter = 0;
    std::string blob;
    AppendNumber(blob, 0x46);
    AppendNumber(blob, ++counter);
    AppendNumber(blob, flags);
    AppendText(blob, options.proxyList);
    AppendText(blob, options.bypass);
    AppendText(blob, options.scriptUrl);
    // With every text empty the blob is 3 * 4 header bytes, 3 * 4 length bytes and these 32 zeros,
    // 56 bytes in all.
    blob += std::string(32, '\0');
    WriteValue(kConnectionsKey, L"DefaultConnectionSettings", REG_BINARY, blob.data(), static_cast<DWORD>(blob.size()));
}

// For example, http "h:1" and https "s:2" give "http=h:1;https=s:2", https alone gives
// "https=s:2", and both empty leave the proxy disabled. Script and detection stay off.
void UserProxySetting::Set(const std::string& httpProxy, const std::string& httpsProxy, const std::string& bypass) {
    std::string list;
    if (!httpProxy.empty()) list += "http=" + httpProxy;
    if (!httpsProxy.empty()) list += (list.empty() ? "https=" : ";https=") + httpsProxy;
    SetInternetOptions({.enabled = !list.empty(), .proxyList = list, .bypass = bypass});
}

}  // namespace seo::test
