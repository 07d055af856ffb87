// The Windows C runtime has no posix_memalign; its aligned blocks carry their own header, so
// they go back through _aligned_free, never free.
#include "text/aligned_memory.h"

#include <malloc.h>

namespace seo {

void* AllocateAlignedBlock(std::size_t size, std::size_t alignment) noexcept {
    return ::_aligned_malloc(size, alignment);
}

void FreeAlignedBlock(void* block) noexcept { ::_aligned_free(block); }

}  // namespace seo
