#pragma once
// Text a person gives the program (an article, a list of paths), in whatever encoding it came:
// UTF-8 with or without a byte-order mark, UTF-16 with one, or else code page 936.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/types.h"

namespace seo::cli {

struct DecodedText {
    std::string bytes;  // UTF-8, or code page 936 when `codePage936`
    bool codePage936 = false;
};

DecodedText DecodeText(std::string_view bytes);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(std::string_view bytes);

// The character that starts at `at` and how many bytes it takes; kNotUtf8 and one byte where no
// well-formed UTF-8 character starts.
inline constexpr std::uint32_t kNotUtf8 = 0xFFFFFFFF;
std::uint32_t Utf8CharacterAt(std::string_view text, std::size_t at, std::size_t& length);

// The article as the window's multi-line box gives it: code page 936, every line break (CR LF,
// a lone CR or LF, and the Unicode line and paragraph separators) as CR LF.
Text ArticleText(std::string_view bytes);

// The text in UTF-8, as a list of paths is read.
std::string TextAsUtf8(std::string_view bytes);

}  // namespace seo::cli
