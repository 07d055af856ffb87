#pragma once
// Where the calling thread's stack lies, so the native check can stop the engine before it
// overflows.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace seo::detail {

struct StackExtent {
    std::uintptr_t lowest;  // the stack grows down towards this address
    std::size_t size;
};

// Nothing when the platform cannot tell.
std::optional<StackExtent> CurrentThreadStack();

}  // namespace seo::detail
