#include "text/aligned_memory.h"

#include <algorithm>
#include <cstdlib>

namespace seo {

void* AllocateAlignedBlock(std::size_t size, std::size_t alignment) noexcept {
    void* block = nullptr;
    // posix_memalign takes no alignment below that of a pointer.
    return ::posix_memalign(&block, std::max(alignment, sizeof(void*)), size) == 0 ? block : nullptr;
}

void FreeAlignedBlock(void* block) noexcept { std::free(block); }

}  // namespace seo
