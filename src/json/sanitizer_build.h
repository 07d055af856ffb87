#pragma once
// Whether this build runs under a sanitizer's runtime, which reserves terabytes of address space
// for its shadow memory and makes system calls of its own.
#if defined(__SANITIZE_ADDRESS__)
#define SEO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SEO_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define SEO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SEO_THREAD_SANITIZER 1
#endif
#endif

namespace seo {

#if defined(SEO_ADDRESS_SANITIZER) || defined(SEO_THREAD_SANITIZER)
inline constexpr bool kSanitizerBuild = true;
#else
inline constexpr bool kSanitizerBuild = false;
#endif

}  // namespace seo
