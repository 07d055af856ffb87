#include "json/thread_stack.h"

#include <windows.h>

namespace seo::detail {

std::optional<StackExtent> CurrentThreadStack() {
    // The stack is one reservation; its committed top part holds the current frame.
    MEMORY_BASIC_INFORMATION region{};
    const void* here = __builtin_frame_address(0);
    if (::VirtualQuery(here, &region, sizeof region) != sizeof region || region.AllocationBase == nullptr)
        return std::nullopt;
    const auto lowest = reinterpret_cast<std::uintptr_t>(region.AllocationBase);
    const auto top = reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
    return StackExtent{lowest, static_cast<std::size_t>(top - lowest)};
}

}  // namespace seo::detail
