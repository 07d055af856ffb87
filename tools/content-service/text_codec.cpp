/*
 * Converts between UTF-8 bytes and code points, and between bytes and standard padded Base64,
 * using no platform converter. Both decoders refuse malformed input as a whole by returning
 * nothing rather than replacing bytes, while both encoders take any input. The platform files
 * supply the code page, UTF-16 and MD5 parts declared beside these.
 */
#include "text_codec.h"

#include <algorithm>
#include <cstdint>

namespace seo::service {

std::optional<std::u32string> DecodeUtf8(std::string_view bytes) {
    std::u32string out;
    // A code point never takes less than one byte, so the output never needs more units than the
    // input has bytes.
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        // The lead byte gives the count of continuation bytes and the smallest code point that
        // length may carry; for example 0xE4 gives extra 2, cp 4 and minimum 0x800.
        std::size_t extra = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        if ((b0 & 0xE0) == 0xC0) {
            extra = 1, cp = b0 & 0x1F, minimum = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2, cp = b0 & 0x0F, minimum = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3, cp = b0 & 0x07, minimum = 0x10000;
        } else {
            // A continuation byte in lead position, or any byte from 0xF8 up, starts no sequence.
            return std::nullopt;
        }
        // Fewer than `extra` bytes remain after the lead, so the sequence is cut: with size 3, i 1
        // and extra 2 only one byte follows.
        if (bytes.size() - i <= extra) return std::nullopt;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + k]);
            if ((b & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Refuses overlong forms (C0 80 gives 0, below 0x80), values past the Unicode range and
        // UTF-16 surrogates.
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (char32_t cp : text) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

namespace {

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
    // Padded Base64 always comes in groups of four; empty text passes and yields an empty string
    // below.
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    for (std::size_t i = 0; i + padding < text.size(); ++i) {
        if (Base64Value(text[i]) < 0) return std::nullopt;
    }
    if (text.empty()) return std::string();
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const int value = Base64Value(text[i + k]);
            // Padding characters add zero bits, and their bytes are cut off after the loop.
            group = group << 6 | static_cast<std::uint32_t>(value < 0 ? 0 : value);
        }
        out.push_back(static_cast<char>(group >> 16));
        out.push_back(static_cast<char>(group >> 8 & 0xFF));
        out.push_back(static_cast<char>(group & 0xFF));
    }
    // Each '=' stands for one byte missing from the last group: "TQ==" yields the single byte
    // 0x4D.
    out.resize(out.size() - padding);
    return out;
}

std::string EncodeBase64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The last group may hold one or two bytes; the missing ones are filled with zero bits.
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            group = group << 8 | (k < count ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            // A group of `count` bytes needs count + 1 characters, and '=' fills the rest: one
            // byte gives two characters and "==".
            out.push_back(k <= count ? kAlphabet[group >> (18 - 6 * k) & 63] : '=');
        }
    }
    return out;
}

}  // namespace seo::service
