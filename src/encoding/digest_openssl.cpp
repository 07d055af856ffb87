/*
 * Implements Compute with OpenSSL's one-shot EVP_Digest, choosing the EVP_MD for each Algorithm.
 * It rejects any digest larger than the output buffer before hashing.
 */
#include <openssl/evp.h>

#include "encoding/digest_backend.h"

namespace seo::digest_backend {
namespace {

const EVP_MD* DigestFor(Algorithm algorithm) {
    switch (algorithm) {
        case Algorithm::kMd5: return EVP_md5();
        case Algorithm::kSha1: return EVP_sha1();
        case Algorithm::kSha256: return EVP_sha256();
        case Algorithm::kSha384: return EVP_sha384();
        case Algorithm::kSha512: return EVP_sha512();
    }
    return nullptr;
}

}  // namespace

bool Compute(Algorithm algorithm, const void* data, std::size_t size, unsigned char (&out)[kMaxDigestSize]) {
    const EVP_MD* md = DigestFor(algorithm);
    if (md == nullptr || static_cast<std::size_t>(EVP_MD_get_size(md)) > kMaxDigestSize) return false;
    // EVP_Digest wants a valid pointer even for no bytes.
    static const unsigned char kNothing = 0;
    unsigned int length = 0;
    // Success also requires the written length to match the digest's declared size, so a short
    // write counts as failure.
    return EVP_Digest(size == 0 ? &kNothing : data, size, out, &length, md, nullptr) == 1 &&
           length == static_cast<unsigned int>(EVP_MD_get_size(md));
}

}  // namespace seo::digest_backend
