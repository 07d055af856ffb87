#include "cli/json_line.h"

#include <cstdio>

#include "cli/text_decoding.h"

namespace seo::cli {
namespace {

void AppendEscape(std::string& out, unsigned unit) {
    char escape[8];
    // Masking to 16 bits keeps the escape at six characters, so the 8-byte buffer always holds it
    // with its terminator.
    std::snprintf(escape, sizeof escape, "\\u%04x", unit & 0xFFFF);
    out += escape;
}

}  // namespace

std::string JsonString(std::string_view utf8) {
    std::string out = "\"";
    out.reserve(utf8.size() + 2);
    for (std::size_t at = 0; at < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[at]);
        if (byte < 0x80) {
            switch (byte) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                default:
                    if (byte < 0x20 || byte == 0x7F) {
                        AppendEscape(out, byte);
                    } else {
                        out += static_cast<char>(byte);
                    }
            }
            ++at;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = Utf8CharacterAt(utf8, at, length);
        // Invalid bytes become U+FFFD, as the header promises.
        if (code == kNotUtf8) code = 0xFFFD;
        if (code >= 0x10000) {
            AppendEscape(out, 0xD800 + ((code - 0x10000) >> 10));
            AppendEscape(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            AppendEscape(out, code);
        }
        at += length;
    }
    return out + "\"";
}

void JsonLine::Name(std::string_view name) {
    // A comma goes only between members, so the first member follows the opening brace directly.
    if (!members_.empty()) members_ += ",";
    members_ += JsonString(name);
    members_ += ":";
}

JsonLine& JsonLine::Add(std::string_view name, std::string_view utf8) {
    Name(name);
    members_ += JsonString(utf8);
    return *this;
}

JsonLine& JsonLine::Add(std::string_view name, std::int64_t number) {
    Name(name);
    members_ += std::to_string(number);
    return *this;
}

JsonLine& JsonLine::AddNull(std::string_view name) {
    Name(name);
    members_ += "null";
    return *this;
}

}  // namespace seo::cli
