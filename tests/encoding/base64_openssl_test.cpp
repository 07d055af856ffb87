// The encoder against the crypto library's own Base64 (support/reference_encoders.h, on Linux),
// where that library is the platform's.
#include "encoding/base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "support/reference_encoders.h"

namespace seo {
namespace {

// Every length from 0 to 100, so each path through the encoder meets each remainder.
TEST(Base64Encode, MatchesTheCryptoLibraryForEveryShortLength) {
    std::mt19937 random(7);
    for (std::size_t length = 0; length <= 100; ++length) {
        Bytes data(length);
        for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
        const std::string reference = test::Base64({reinterpret_cast<const char*>(data.data()), length});
        ASSERT_EQ(Base64Encode(data), reference) << "length " << length;
        ASSERT_EQ(Base64Encode(data.data(), data.size()), reference) << "length " << length;
    }
}

}  // namespace
}  // namespace seo
