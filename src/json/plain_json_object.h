#pragma once
// A service answer that is a plain JSON object, kept as its code page 936 text so that its
// string members can be read without the engine decoding it.
//
// Scan takes only text that the engine's JSON decoder surely accepts and whose string members
// read back from the engine exactly as this object reads them: an object at the top; strict
// JSON throughout, nested no deeper than kMaxPlainJsonDepth; in strings only printable ASCII,
// the JSON escapes (\" \\ \/ \b \f \n \r \t and \u with four hexadecimal digits of either
// case) and two-byte characters that come back unchanged from a round trip through UTF-8.
// Anything else (a byte the round trip changes, a control character, an escape JSON does not
// have, which script reads in its own way) is left to the engine.
//
// A string reads as the engine's text of it does: an escaped character that code page 936
// cannot hold reads "?", a surrogate pair one "?", a lone surrogate "?", and the text ends at
// its first \u0000. A key written with escapes is named by the characters they stand for.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "text/types.h"

namespace seo {

inline constexpr std::size_t kMaxPlainJsonDepth = 32;

class PlainJsonObject {
public:
    static std::optional<PlainJsonObject> Scan(const Text& json);

    // The text of the member `name` (ASCII, no NUL) when its value (the last one, where a name
    // repeats) is a string; false otherwise.
    bool ReadString(std::string_view name, Text* text) const;

    const Text& Json() const { return json_; }
    // Characters its escaped strings hold as "?" because code page 936 cannot carry them.
    std::size_t Unrepresentable() const { return unrepresentable_; }

private:
    // A part of json_, or of decoded_ (which holds the top-level strings written with escapes
    // as they read) or decodedKeys_.
    struct Span {
        std::uint32_t begin;
        std::uint32_t length;
    };
    struct Member {
        Span key;
        Span value;  // a string's characters
        bool keyDecoded;
        bool valueDecoded;
        bool isString;
    };

    Text json_;
    std::vector<Member> members_;
    std::unique_ptr<char[]> decoded_;
    Text decodedKeys_;
    std::size_t unrepresentable_ = 0;
};

}  // namespace seo
