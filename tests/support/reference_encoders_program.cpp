/*
 * Forwards the reference encoders to the program's own Base64Encode and Md5Hex.
 */
#include "support/reference_encoders.h"

#include "encoding/base64.h"
#include "encoding/digest.h"

namespace seo::test {

std::string Base64(std::string_view bytes) {
    return Base64Encode(bytes.data(), bytes.size());
}

std::string Md5(std::string_view bytes) {
    return Md5Hex(bytes.data(), bytes.size());
}

}  // namespace seo::test
