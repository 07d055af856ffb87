// The encoders tests compare with. On Linux they are the crypto library's, which neither the
// program's encoders nor the stand-in service use; on Windows, which has no such library, they
// are the program's own (its MD5 is BCrypt's), which the stand-in does not link.
#pragma once

#include <string>
#include <string_view>

namespace seo::test {

// Standard Base64 with padding.
std::string Base64(std::string_view bytes);
// 32 lower-case hexadecimal digits.
std::string Md5(std::string_view bytes);

}  // namespace seo::test
