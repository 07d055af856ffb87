/*
 * Decodes bytes a person supplies into UTF-8 or code page 936 text, depending on what the bytes
 * turn out to hold. DecodeText is the shared first step. A leading byte-order mark decides the
 * encoding; without one, the bytes stay UTF-8 if they are well-formed UTF-8 and are otherwise
 * taken as code page 936. ArticleText then brings the result to code page 936 with CR LF line
 * breaks, and TextAsUtf8 brings it to UTF-8. Utf8CharacterAt does the per-character validation
 * behind IsUtf8.
 */
#include "cli/text_decoding.h"

#include <cstdint>

#include "encoding/code_page.h"

namespace seo::cli {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigMark = "\xFE\xFF";

// The byte count follows from the range of code. For example, 0x20AC is below 0x10000, so it takes
// three bytes: 0xE2, 0x82 and 0xAC.
void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A lone surrogate half, or a last odd byte, reads as U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    const auto unit = [&](std::size_t at) -> std::uint32_t {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    std::string out;
    // Each two-byte unit gives at most three UTF-8 bytes, and a four-byte surrogate pair gives
    // four, so one and a half times the input is enough.
    out.reserve(bytes.size() * 3 / 2);
    std::size_t at = 0;
    for (; at + 1 < bytes.size(); at += 2) {
        const std::uint32_t code = unit(at);
        // A high half combines only when a whole unit follows it. For example, D83D then DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (code >= 0xD800 && code < 0xDC00 && at + 3 < bytes.size()) {
            const std::uint32_t low = unit(at + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                AppendUtf8(out, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
                at += 2;
                continue;
            }
        }
        AppendUtf8(out, code >= 0xD800 && code < 0xE000 ? 0xFFFD : code);
    }
    // The loop stops with one byte left when the length is odd.
    if (at < bytes.size()) AppendUtf8(out, 0xFFFD);
    return out;
}

bool StartsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

}  // namespace

// The caller must keep at below text.size(). On any failure, length stays 1, so IsUtf8 and similar
// scans step past exactly one byte.
std::uint32_t Utf8CharacterAt(std::string_view text, std::size_t at, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    length = 1;
    if (lead < 0x80) return lead;
    std::size_t need = 0;
    std::uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        code = lead & 0x07;
    } else {
        return kNotUtf8;
    }
    // A sequence cut off by the end of the text is rejected rather than read past the end.
    if (at + need > text.size()) return kNotUtf8;
    for (std::size_t i = 1; i < need; ++i) {
        const auto trail = static_cast<unsigned char>(text[at + i]);
        if ((trail & 0xC0) != 0x80) return kNotUtf8;
        code = code << 6 | (trail & 0x3F);
    }
    // Lead bytes C2..DF already rule out overlong two-byte forms. F4 still allows F4 90 80 80,
    // which gives 0x110000 and is rejected here.
    if ((need == 3 && (code < 0x800 || (code >= 0xD800 && code < 0xE000))) ||
        (need == 4 && (code < 0x10000 || code > 0x10FFFF))) {
        return kNotUtf8;
    }
    length = need;
    return code;
}

bool IsUtf8(std::string_view bytes) {
    for (std::size_t at = 0, length = 0; at < bytes.size(); at += length) {
        if (Utf8CharacterAt(bytes, at, length) == kNotUtf8) return false;
    }
    return true;
}

// The marks are checked before validity, because a UTF-16 text is almost never valid UTF-8. Only
// the UTF-8 mark is stripped here; the UTF-16 ones are dropped through substr(2).
DecodedText DecodeText(std::string_view bytes) {
    if (StartsWith(bytes, kUtf8Mark)) return {std::string(bytes.substr(kUtf8Mark.size())), false};
    if (StartsWith(bytes, kUtf16LittleMark)) return {Utf16ToUtf8(bytes.substr(2), false), false};
    if (StartsWith(bytes, kUtf16BigMark)) return {Utf16ToUtf8(bytes.substr(2), true), false};
    // Empty or pure ASCII input counts as UTF-8. Only bytes that fail validation are taken as code
    // page 936, passed through unchanged.
    if (IsUtf8(bytes)) return {std::string(bytes), false};
    return {std::string(bytes), true};
}

Text ArticleText(std::string_view bytes) {
    DecodedText decoded = DecodeText(bytes);
    std::string text = std::move(decoded.bytes);
    if (!decoded.codePage936) {
        // The line and paragraph separators end lines in the window's box as well.
        std::string lines;
        lines.reserve(text.size());
        for (std::size_t at = 0; at < text.size(); ++at) {
            if (text.compare(at, 2, "\xE2\x80") == 0 && at + 2 < text.size() &&
                (text[at + 2] == '\xA8' || text[at + 2] == '\xA9')) {
                lines += '\n';
                at += 2;
            } else {
                lines += text[at];
            }
        }
        text = std::move(lines);
        // The conversion comes after the separator loop because that loop matches UTF-8 bytes.
        text = Utf8ToAnsi(Utf8View(text));
    }
    // CR and LF are never the second byte of a code page 936 character.
    Text article;
    article.reserve(text.size() + text.size() / 16);
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\r' || c == '\n') {
            article += "\r\n";
            // A CR directly followed by LF yields one CR LF. For example, "a\rb\n\r\nc" becomes
            // "a\r\nb\r\n\r\nc".
            if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
        } else {
            article += c;
        }
    }
    return article;
}

std::string TextAsUtf8(std::string_view bytes) {
    DecodedText decoded = DecodeText(bytes);
    // UTF-8 input is returned as decoded, without any conversion.
    if (!decoded.codePage936) return std::move(decoded.bytes);
    return AnsiToUtf8(decoded.bytes).Raw();
}

}  // namespace seo::cli
