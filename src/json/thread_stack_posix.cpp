/*
 * Reads the calling thread's stack base and size from its pthread attributes; any failure, or a
 * null base, yields nothing.
 */
#include "json/thread_stack.h"

#include <pthread.h>

namespace seo::detail {

std::optional<StackExtent> CurrentThreadStack() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return std::nullopt;
    void* low = nullptr;
    std::size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &low, &size) == 0 && low != nullptr;
    // The attributes are destroyed before the check, so no path leaves them allocated.
    pthread_attr_destroy(&attributes);
    if (!known) return std::nullopt;
    return StackExtent{reinterpret_cast<std::uintptr_t>(low), size};
}

}  // namespace seo::detail
