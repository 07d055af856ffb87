/*
 * Converts between the window's UTF-16 strings and the program's UTF-8, Text and NativePath
 * values; Text and NativePath pass through UTF-8 on the way. A conversion that fails gives an
 * empty string, and the multi-line forms write every line break as CR LF.
 */
#include "win32/wide_text.h"

#include <windows.h>

#include "encoding/code_page.h"

namespace seo {

std::wstring Utf8ToWide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    // The first call, with no buffer, only counts the UTF-16 units; the second fills a string of
    // exactly that length.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    // 0 means the conversion failed, and the result is then empty.
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string WideToUtf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::wstring TextToWide(const Text& text) { return Utf8ToWide(AnsiToUtf8(text).Raw()); }

Text WideToText(std::wstring_view wide) {
    const std::string utf8 = WideToUtf8(wide);
    return Utf8ToAnsi(Utf8View(utf8));
}

namespace {

std::wstring WideToMultiLine(const std::wstring& wide) {
    std::wstring lines;
    // Leaves room for one added CR per eight characters before the string has to grow.
    lines.reserve(wide.size() + wide.size() / 8);
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const wchar_t c = wide[i];
        if (c == L'\r') {
            lines += L"\r\n";
            // CR LF stays a single break: "a\r\nb", "a\rb" and "a\nb" all become "a\r\nb".
            if (i + 1 < wide.size() && wide[i + 1] == L'\n') ++i;
        } else if (c == L'\n') {
            lines += L"\r\n";
        } else {
            lines += c;
        }
    }
    return lines;
}

}  // namespace

std::wstring TextToMultiLine(const Text& text) { return WideToMultiLine(TextToWide(text)); }

std::wstring Utf8ToMultiLine(std::string_view utf8) { return WideToMultiLine(Utf8ToWide(utf8)); }

std::wstring NativePathToWide(const NativePath& path) { return Utf8ToWide(NativePathToUtf8(path).Raw()); }

NativePath WideToNativePath(std::wstring_view wide) { return Utf8ToNativePath(Utf8View(WideToUtf8(wide))); }

}  // namespace seo
