#include "json_text.h"

#include <cstdio>

namespace seo::service {
namespace {

void AppendEscapedUnit(std::string& out, unsigned unit) {
    char buffer[8];
    // Four lower-case hex digits; every unit passed here is at most 0xFFFF, so the six characters
    // and the terminator fit the buffer.
    std::snprintf(buffer, sizeof buffer, "\\u%04x", unit);
    out += buffer;
}

void AppendEscapedByte(std::string& out, unsigned char c) { AppendEscapedUnit(out, c); }

// The code point of the UTF-8 sequence at `at` and its length, or 0 length when it is not one.
std::size_t DecodeOne(std::string_view text, std::size_t at, char32_t& cp) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    // 0xC0 and 0xC1 could only start overlong forms, and bytes above 0xF4 could only start code
    // points beyond U+10FFFF, so those leads and bare continuation bytes are refused at once.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    } else {
        return 0;
    }
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};  // below these a form is overlong
    // The lead keeps 7 - length payload bits: 5 for a two-byte, 4 for a three-byte and 3 for a
    // four-byte sequence.
    cp = lead & (0x7Fu >> length);
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (next & 0x3Fu);
    }
    // Rejects overlong forms and the UTF-16 surrogate range; for example, E0 80 80 decodes to 0,
    // which is below the 0x800 a three-byte form needs.
    if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

// Escapes the characters JSON requires; returns false for a byte it left to the caller.
bool AppendCommonEscape(std::string& out, unsigned char c) {
    switch (c) {
        case '"': out += "\\\""; return true;
        case '\\': out += "\\\\"; return true;
        case '\n': out += "\\n"; return true;
        case '\r': out += "\\r"; return true;
        case '\t': out += "\\t"; return true;
        case '\b': out += "\\b"; return true;
        case '\f': out += "\\f"; return true;
        default: break;
    }
    if (c < 0x20 || c == 0x7F) {
        AppendEscapedByte(out, c);
        return true;
    }
    return false;
}

}  // namespace

std::string JsonString(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 2);
    out.push_back('"');
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (AppendCommonEscape(out, c)) continue;
        // U+2028 and U+2029 end a line inside older script engines' string literals.
        if (c == 0xE2 && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(utf8[i + 2]) == 0xA8 || static_cast<unsigned char>(utf8[i + 2]) == 0xA9)) {
            out += static_cast<unsigned char>(utf8[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            // With the loop's own increment, this moves past all three bytes of the sequence.
            i += 2;
            continue;
        }
        out.push_back(static_cast<char>(c));
    }
    out.push_back('"');
    return out;
}

std::string JsonByteString(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 2);
    out.push_back('"');
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (AppendCommonEscape(out, c)) continue;
        if (c >= 0x80) {
            AppendEscapedByte(out, c);
        } else {
            out.push_back(ch);
        }
    }
    out.push_back('"');
    return out;
}

std::string RewriteAnswer(std::string_view strUtf8, std::string_view ckUtf8) {
    return "{\"str\":" + JsonString(strUtf8) + ",\"ck\":" + JsonString(ckUtf8) + "}";
}

std::string ErrorAnswer(std::string_view code, std::string_view messageUtf8) {
    return "{\"error\":" + JsonString(code) + ",\"message\":" + JsonString(messageUtf8) + "}";
}

std::string EscapeJson(std::string_view json, JsonEscaping escaping) {
    if (escaping == JsonEscaping::Utf8) return std::string(json);
    std::string out;
    out.reserve(json.size() + json.size() / 2);
    for (std::size_t i = 0; i < json.size();) {
        const auto c = static_cast<unsigned char>(json[i]);
        if (c < 0x80) {
            // A "/" stands only inside strings in JSON text, where "\/" means the same.
            if (c == '/') out.push_back('\\');
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t length = DecodeOne(json, i, cp);
        // A bad byte becomes U+FFFD and only that byte is skipped, so a valid sequence starting
        // right after it still decodes.
        if (length == 0) {
            cp = 0xFFFD;
            i += 1;
        } else {
            i += length;
        }
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            AppendEscapedUnit(out, static_cast<unsigned>(0xD800 + (v >> 10)));
            AppendEscapedUnit(out, static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
        } else {
            AppendEscapedUnit(out, static_cast<unsigned>(cp));
        }
    }
    return out;
}

}  // namespace seo::service
