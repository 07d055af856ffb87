#pragma once
// The platform's digest library behind one call: OpenSSL on Linux (digest_openssl.cpp),
// BCrypt on Windows (digest_bcrypt.cpp).
#include <cstddef>

namespace seo::digest_backend {

enum class Algorithm { kMd5, kSha1, kSha256, kSha384, kSha512 };

// Room for the longest digest (SHA-512).
inline constexpr std::size_t kMaxDigestSize = 64;

// The digest of data[0..size) written to out; false when the library fails.
bool Compute(Algorithm algorithm, const void* data, std::size_t size, unsigned char (&out)[kMaxDigestSize]);

}  // namespace seo::digest_backend
