#pragma once
// Turning the program's texts into what the console shows: code page 936 into UTF-8, the
// window's CR LF line breaks into "\n".
#include <string>
#include <string_view>

#include "encoding/code_page.h"
#include "text/types.h"

namespace seo::cli {

inline std::string LinesOf(std::string utf8) {
    std::string lines;
    lines.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        if (utf8[at] == '\r' && at + 1 < utf8.size() && utf8[at + 1] == '\n') continue;
        lines += utf8[at];
    }
    return lines;
}

// Code page 936 text as UTF-8 with "\n" line breaks.
inline std::string Shown(const Text& text) { return LinesOf(AnsiToUtf8(text).Raw()); }

inline constexpr char kProgramName[] = "seo-rewriter-cli";

// "seo-rewriter-cli: " and the message, as one line.
inline std::string ProblemLine(std::string_view message) {
    return std::string(kProgramName) + ": " + std::string(message) + "\n";
}

}  // namespace seo::cli
