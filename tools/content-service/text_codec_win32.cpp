// The platform part of the codec on Windows. Its own converter reads code page 936 differently
// (it swallows the byte after a broken lead byte), so the text goes through the tables the build
// wrote from the build machine's C library: the same characters and the same "?" as on Linux.
#include "text_codec.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>

#include "encoding/code_page_tables.h"

namespace seo::service {
namespace {

namespace tables = seo::code_page_tables;

void AppendEncoded(std::string& out, tables::Encoded encoded) {
    const unsigned count = encoded >> 24;
    for (unsigned k = 0; k < count; ++k) out.push_back(static_cast<char>(encoded >> (8 * k) & 0xFF));
}

}  // namespace

// As the C library's converter read on: a byte it refuses, and only that byte, becomes "?".
std::string Cp936ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (tables::kLead[lead]) {
            if (i + 1 < bytes.size()) {
                const auto trail = static_cast<unsigned char>(bytes[i + 1]);
                const tables::Encoded pair = tables::kPair[(lead - 0x80u) << 8 | trail];
                if (pair != 0) {
                    AppendEncoded(out, pair);
                    i += 2;
                    continue;
                }
            }
        } else if (const tables::Encoded single = tables::kSingle[lead]; single != 0) {
            AppendEncoded(out, single);
            ++i;
            continue;
        }
        out.push_back('?');
        ++i;
    }
    return out;
}

// Big-endian unless the mark says otherwise, as the C library reads "UTF-16"; a lone or cut
// surrogate or an odd byte count refuses the whole text.
std::optional<std::string> Utf16ToUtf8(std::string_view bytesWithMark) {
    std::string_view rest = bytesWithMark;
    bool littleEndian = false;
    if (rest.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(rest[0]);
        const auto b1 = static_cast<unsigned char>(rest[1]);
        if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) {
            littleEndian = b0 == 0xFF;
            rest.remove_prefix(2);
        }
    }
    if (rest.size() % 2 != 0) return std::nullopt;
    const auto unit = [&rest, littleEndian](std::size_t at) -> char32_t {
        const auto first = static_cast<unsigned char>(rest[at]);
        const auto second = static_cast<unsigned char>(rest[at + 1]);
        return littleEndian ? char32_t(second) << 8 | first : char32_t(first) << 8 | second;
    };
    std::u32string text;
    text.reserve(rest.size() / 2);
    for (std::size_t at = 0; at < rest.size(); at += 2) {
        const char32_t code = unit(at);
        if (code >= 0xDC00 && code <= 0xDFFF) return std::nullopt;
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (at + 2 >= rest.size()) return std::nullopt;
            const char32_t low = unit(at + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            text.push_back(0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
            at += 2;
            continue;
        }
        text.push_back(code);
    }
    return EncodeUtf8(text);
}

std::string Md5Hex(std::string_view bytes) {
    BCRYPT_ALG_HANDLE provider = nullptr;
    if (BCryptOpenAlgorithmProvider(&provider, BCRYPT_MD5_ALGORITHM, nullptr, 0) < 0) return {};
    unsigned char digest[16];
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool ok = BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0) >= 0;
    // The hash takes at most a ULONG at a time.
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        ok = BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data() + done)), chunk, 0) >= 0;
        done += chunk;
    }
    ok = ok && BCryptFinishHash(hash, digest, sizeof digest, 0) >= 0;
    if (hash != nullptr) BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(provider, 0);
    if (!ok) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char byte : digest) {
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 15]);
    }
    return out;
}

}  // namespace seo::service
