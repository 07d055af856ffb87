// The encoder against the crypto library's own Base64, where that library is the platform's.
#include "encoding/base64.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <string>

namespace seo {
namespace {

// Every length from 0 to 100, so each path through the encoder meets each remainder.
TEST(Base64Encode, MatchesTheCryptoLibraryForEveryShortLength) {
    std::mt19937 random(7);
    for (std::size_t length = 0; length <= 100; ++length) {
        Bytes data(length);
        for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
        std::string reference(4 * ((length + 2) / 3) + 1, '\0');
        const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(reference.data()), data.data(),
                                            static_cast<int>(length));
        reference.resize(static_cast<std::size_t>(written));
        ASSERT_EQ(Base64Encode(data), reference) << "length " << length;
        ASSERT_EQ(Base64Encode(data.data(), data.size()), reference) << "length " << length;
    }
}

}  // namespace
}  // namespace seo
