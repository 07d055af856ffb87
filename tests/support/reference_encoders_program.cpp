// The test side's encoders on Windows, which has no OpenSSL: the program's own encoders
// (its MD5 is BCrypt's), none of which the service links.
#include "raw_http.h"

#include "encoding/base64.h"
#include "encoding/digest.h"

namespace seo::service_test {

std::string Base64(std::string_view bytes) {
    return seo::Base64Encode(bytes.data(), bytes.size());
}

std::string Md5(std::string_view bytes) {
    return seo::Md5Hex(bytes.data(), bytes.size());
}

}  // namespace seo::service_test
