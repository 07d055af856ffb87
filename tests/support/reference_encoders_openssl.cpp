/*
 * Computes reference Base64 and MD5 with the OpenSSL EVP calls, one self-contained function each.
 */
#include "support/reference_encoders.h"

#include <openssl/evp.h>

namespace seo::test {

std::string Base64(std::string_view bytes) {
    // Four characters per started group of three bytes, plus one for the terminator
    // EVP_EncodeBlock writes: 4 bytes take 2 * 4 + 1 = 9.
    std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    // Drops the terminator, which n does not count.
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string Md5(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // High nibble first, so the byte 0x3a becomes "3a".
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 15]);
    }
    return hex;
}

}  // namespace seo::test
