/*
 * Implements Compute with Windows CNG. Providers opens one algorithm handle per Algorithm value on
 * first use. Compute takes that handle, reads its hash length, and creates a fresh hash object for
 * each call. It feeds the data in pieces of at most a ULONG, then finishes and destroys the hash.
 */
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <climits>

#include "encoding/digest_backend.h"

namespace seo::digest_backend {
namespace {

// NTSTATUS values below zero are errors, and zero or positive means success.
constexpr bool Succeeded(NTSTATUS status) { return status >= 0; }

const wchar_t* NameOf(Algorithm algorithm) {
    switch (algorithm) {
        case Algorithm::kMd5: return BCRYPT_MD5_ALGORITHM;
        case Algorithm::kSha1: return BCRYPT_SHA1_ALGORITHM;
        case Algorithm::kSha256: return BCRYPT_SHA256_ALGORITHM;
        case Algorithm::kSha384: return BCRYPT_SHA384_ALGORITHM;
        case Algorithm::kSha512: return BCRYPT_SHA512_ALGORITHM;
    }
    return nullptr;
}

// One provider handle per algorithm, opened on first use and kept for the process: opening
// one is the expensive step, and a handle may be shared by threads (each hash is their own).
class Providers {
public:
    BCRYPT_ALG_HANDLE For(Algorithm algorithm) {
        const auto index = static_cast<std::size_t>(algorithm);
        return index < kCount ? handles_[index] : nullptr;
    }

    static Providers& Get() {
        static Providers providers;
        return providers;
    }

private:
    static constexpr std::size_t kCount = 5;

    // The handles are indexed by the enum's value. A provider that fails to open stays null, so
    // Compute returns false for that algorithm only.
    Providers() {
        for (std::size_t i = 0; i < kCount; ++i) {
            BCRYPT_ALG_HANDLE handle = nullptr;
            if (Succeeded(BCryptOpenAlgorithmProvider(&handle, NameOf(static_cast<Algorithm>(i)), nullptr, 0))) {
                handles_[i] = handle;
            }
        }
    }

    BCRYPT_ALG_HANDLE handles_[kCount] = {};
};

bool HashData(BCRYPT_HASH_HANDLE hash, const void* data, std::size_t size) {
    // BCryptHashData takes at most a ULONG of bytes at a time.
    auto* bytes = static_cast<unsigned char*>(const_cast<void*>(data));
    // The loop splits oversized input. For example, ULONG_MAX + 10 bytes become two calls:
    // ULONG_MAX bytes, then 10. Compute skips this for zero bytes, so no empty piece is sent.
    do {
        const auto piece = static_cast<ULONG>(std::min<std::size_t>(size, ULONG_MAX));
        if (!Succeeded(BCryptHashData(hash, bytes, piece, 0))) return false;
        bytes += piece;
        size -= piece;
    } while (size > 0);
    return true;
}

}  // namespace

bool Compute(Algorithm algorithm, const void* data, std::size_t size, unsigned char (&out)[kMaxDigestSize]) {
    const BCRYPT_ALG_HANDLE provider = Providers::Get().For(algorithm);
    if (provider == nullptr) return false;
    DWORD length = 0;
    ULONG written = 0;
    // A length of zero or above 64 would not fit out, so the call fails before any hash is
    // created.
    if (!Succeeded(BCryptGetProperty(provider, BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&length), sizeof length,
                                     &written, 0)) ||
        length == 0 || length > kMaxDigestSize) {
        return false;
    }
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (!Succeeded(BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0))) return false;
    // The hash object is destroyed on every path once it has been created, whether hashing
    // succeeded or not.
    const bool done = (size == 0 || HashData(hash, data, size)) && Succeeded(BCryptFinishHash(hash, out, length, 0));
    BCryptDestroyHash(hash);
    return done;
}

}  // namespace seo::digest_backend
