// The program's allocation functions: exhausted memory is a fatal error whose message names
// the size that could not be had, which only the allocation function knows.
#include <cstdlib>
#include <new>

#include "text/aligned_memory.h"
#include "text/fatal_error.h"

namespace {

// Retries malloc after each run of the installed new handler, which may free memory or throw. With
// no handler, the process ends with an error naming the size, so this never returns null.
void* Allocate(std::size_t size) {
    // Zero becomes one, so each request still gets its own non-null block.
    if (size == 0) size = 1;
    for (;;) {
        if (void* memory = std::malloc(size)) return memory;
        std::new_handler handler = std::get_new_handler();
        // The error reports the size after the zero adjustment, so a zero-byte request reports 1.
        if (handler == nullptr) seo::RaiseFatalError(seo::OutOfMemoryError(size));
        handler();
    }
}

// This is the same loop over the platform's aligned allocator, and its blocks must be freed by
// FreeAlignedBlock, not free.
void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    if (size == 0) size = 1;
    for (;;) {
        if (void* memory = seo::AllocateAlignedBlock(size, static_cast<std::size_t>(alignment))) return memory;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) seo::RaiseFatalError(seo::OutOfMemoryError(size));
        handler();
    }
}

}  // namespace

// The throwing forms share the two loops above.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }

// Callers of the non-throwing forms check for null themselves.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
// On failure these forms return null at once and call no new handler.
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return seo::AllocateAlignedBlock(size ? size : 1, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return seo::AllocateAlignedBlock(size ? size : 1, static_cast<std::size_t>(alignment));
}

// Blocks from malloc go back through std::free; the sized forms ignore the size.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
// What the aligned forms gave out goes back the way it came.
void operator delete(void* memory, std::align_val_t) noexcept { seo::FreeAlignedBlock(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { seo::FreeAlignedBlock(memory); }
// The sized aligned forms drop the size as well. Each block must reach the free that matches the
// allocator that made it.
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { seo::FreeAlignedBlock(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { seo::FreeAlignedBlock(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { seo::FreeAlignedBlock(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    seo::FreeAlignedBlock(memory);
}
