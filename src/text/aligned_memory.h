#pragma once
// Over-aligned blocks from the C runtime, for the program's aligned allocation functions: each
// runtime has its own call, and a block must go back through the free of the call that made it.
#include <cstddef>

namespace seo {

// A block of `size` bytes at a multiple of `alignment` (a power of two), or null.
void* AllocateAlignedBlock(std::size_t size, std::size_t alignment) noexcept;

// Gives back a block of AllocateAlignedBlock; null does nothing.
void FreeAlignedBlock(void* block) noexcept;

}  // namespace seo
