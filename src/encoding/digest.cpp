/*
 * Computes message digests as hex text, mapping the public algorithm ids onto the backend's
 * Algorithm enum. HashHex validates the id and the caller's declared digest length before hashing.
 * Md5Hex gives either the full MD5 or its middle sixteen digits. Every failure returns empty text.
 */
#include "encoding/digest.h"

#include <optional>

#include "encoding/digest_backend.h"

namespace seo {
namespace {

using digest_backend::Algorithm;

std::optional<Algorithm> AlgorithmFor(std::int32_t algorithmId) {
    switch (algorithmId) {
        case kAlgorithmMd5: return Algorithm::kMd5;
        case kAlgorithmSha1: return Algorithm::kSha1;
        case kAlgorithmSha256: return Algorithm::kSha256;
        case kAlgorithmSha384: return Algorithm::kSha384;
        case kAlgorithmSha512: return Algorithm::kSha512;
        default: return std::nullopt;
    }
}

std::int32_t DigestSize(Algorithm algorithm) {
    switch (algorithm) {
        case Algorithm::kMd5: return 16;
        case Algorithm::kSha1: return 20;
        case Algorithm::kSha256: return 32;
        case Algorithm::kSha384: return 48;
        case Algorithm::kSha512: return 64;
    }
    return 0;
}

// The high nibble comes first, so byte 0x3C becomes "3C" (or "3c").
Text ToHex(const unsigned char* digest, std::size_t length, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    Text hex(2 * length, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        hex[2 * i] = digits[digest[i] >> 4];
        hex[2 * i + 1] = digits[digest[i] & 15];
    }
    return hex;
}

}  // namespace

Text HashHex(const void* data, std::size_t size, std::int32_t algorithmId, std::int32_t digestLength) {
    const std::optional<Algorithm> algorithm = AlgorithmFor(algorithmId);
    // The declared length must be at least the real digest size. For example, asking SHA-256 with
    // 20 fails, while 64 passes but still yields 64 hex digits.
    if (!algorithm || digestLength <= 0 || digestLength < DigestSize(*algorithm)) return Text();
    unsigned char digest[digest_backend::kMaxDigestSize];
    if (!digest_backend::Compute(*algorithm, data, size, digest)) return Text();
    // The output length comes from the algorithm and not from digestLength, and is always
    // uppercase.
    return ToHex(digest, static_cast<std::size_t>(DigestSize(*algorithm)), true);
}

Text HashHex(const Bytes& data, std::int32_t algorithmId, std::int32_t digestLength) {
    return HashHex(data.data(), data.size(), algorithmId, digestLength);
}

Text Md5Hex(const void* data, std::size_t size, bool upperCase, bool short16) {
    unsigned char digest[digest_backend::kMaxDigestSize];
    if (!digest_backend::Compute(Algorithm::kMd5, data, size, digest)) return Text();
    // Digits 9 to 24 are the hex of digest bytes 4 to 11.
    return short16 ? ToHex(digest + 4, 8, upperCase) : ToHex(digest, 16, upperCase);
}

Text Md5Hex(const Bytes& data, bool upperCase, bool short16) {
    return Md5Hex(data.data(), data.size(), upperCase, short16);
}

}  // namespace seo
