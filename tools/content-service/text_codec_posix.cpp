// The platform part of the codec on Linux: the C library's converter and OpenSSL's digest.
#include "text_codec.h"

#include <iconv.h>
#include <openssl/evp.h>

#include <cerrno>

namespace seo::service {

namespace {

// Converts with iconv, replacing each sequence the source code page rejects by "?".
std::optional<std::string> Convert(const char* from, std::string_view bytes, bool lenient) {
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    char buffer[4096];
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    bool ok = true;
    while (inLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        const std::size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        // Read before the output grows: an allocation may change errno even when it succeeds,
        // and a full buffer would then read as a refused byte.
        const int error = rc == static_cast<std::size_t>(-1) ? errno : 0;
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (error == 0 || error == E2BIG) continue;
        if (!lenient) {
            ok = false;
            break;
        }
        out.push_back('?');
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    if (!ok) return std::nullopt;
    return out;
}

}  // namespace

std::string Cp936ToUtf8(std::string_view bytes) {
    auto converted = Convert("CP936", bytes, true);
    if (!converted) converted = Convert("GBK", bytes, true);
    return converted.value_or(std::string());
}

std::optional<std::string> Utf16ToUtf8(std::string_view bytesWithMark) {
    auto converted = Convert("UTF-16", bytesWithMark, false);
    if (!converted) return std::nullopt;
    // iconv drops the mark on its way through; a second one would be text.
    return converted;
}

std::string Md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 15]);
    }
    return out;
}

}  // namespace seo::service
