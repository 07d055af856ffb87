// Writing JSON text for the service's answers and its request log.
#pragma once

#include <string>
#include <string_view>

namespace seo::service {

// A JSON string literal of valid UTF-8 text. A backslash is escaped like any
// other, so the text's backslash-n pairs come out as \\n, distinct from \n.
std::string JsonString(std::string_view utf8);

// A JSON string literal holding arbitrary bytes: every byte outside printable
// ASCII is written \u00XX, so each code point of the parsed string is one byte.
std::string JsonByteString(std::string_view bytes);

// {"str": ..., "ck": ...}
std::string RewriteAnswer(std::string_view strUtf8, std::string_view ckUtf8);

// {"error": code, "message": ...}
std::string ErrorAnswer(std::string_view code, std::string_view messageUtf8);

// How the service writes its JSON answers: as UTF-8, or all in ASCII as a web language's JSON
// encoder writes them.
enum class JsonEscaping { Utf8, Ascii };

// The JSON text (or a piece of it cut between characters) with every character beyond ASCII
// written \uxxxx in lower-case hex (a surrogate pair of two such escapes beyond U+FFFF) and every
// "/" written "\/"; the value it stands for is unchanged. A byte that is not UTF-8 becomes
// \ufffd. With JsonEscaping::Utf8 the text comes back as it is.
std::string EscapeJson(std::string_view json, JsonEscaping escaping);

}  // namespace seo::service
