#pragma once
// The request methods, numbered as callers of the positional request routine give them.
#include <cstdint>

namespace seo {

// Any other value (a number cast in) is taken as GET.
enum class HttpMethod : std::int32_t { kGet = 0, kPost = 1, kHead = 2 };

}  // namespace seo
