#pragma once
// The window's UTF-16 strings and the program's texts: code page 936 through the project's own
// encoders (never the system's converter), paths as UTF-8.
#include <string>
#include <string_view>

#include "text/native_path.h"
#include "text/types.h"

namespace seo {

std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

std::wstring TextToWide(const Text& text);
Text WideToText(std::wstring_view wide);

// Edit boxes want CR LF; a lone LF or CR of a text reads as a line break there too.
std::wstring TextToMultiLine(const Text& text);
std::wstring Utf8ToMultiLine(std::string_view utf8);

std::wstring NativePathToWide(const NativePath& path);
NativePath WideToNativePath(std::wstring_view wide);

}  // namespace seo
