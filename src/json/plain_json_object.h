#pragma once
// A service answer that is a plain JSON object, kept as its code page 936 text so that its
// string members can be read without the engine decoding it.
//
// Scan takes only text that the engine's JSON decoder surely accepts and whose string members
// read back from the engine exactly as this object reads them: an object at the top; strict
// JSON throughout, nested no deeper than kMaxPlainJsonDepth; in strings only printable ASCII,
// the one-character escapes (\" \\ \/ \b \f \n \r \t) and two-byte characters that come back
// unchanged from a round trip through UTF-8. Anything else (a \u escape, a byte the round trip
// changes, a control character) is left to the engine.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "text/types.h"

namespace seo {

inline constexpr std::size_t kMaxPlainJsonDepth = 32;

class PlainJsonObject {
public:
    static std::optional<PlainJsonObject> Scan(const Text& json);

    // The text of the member `name` when its value (the last one, where a name repeats) is a
    // string; false otherwise.
    bool ReadString(std::string_view name, Text* text) const;

    const Text& Json() const { return json_; }

private:
    struct Member {
        std::uint32_t keyBegin;
        std::uint32_t keyLength;
        std::uint32_t valueBegin;  // a string's characters, without the quotes
        std::uint32_t valueLength;
        std::uint32_t firstEscape;  // into escapes_
        std::uint32_t escapeCount;
        bool isString;
    };
    Text json_;
    std::vector<Member> members_;
    std::vector<std::uint32_t> escapes_;  // where the backslashes of string members stand
};

}  // namespace seo
