// The program's aligned allocation functions on the Windows C runtime: its aligned blocks must
// go back through their own free, or each one is lost (or the heap damaged).
#include <malloc.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace seo::win32::testing {
namespace {

// Walks the C runtime heap with _heapwalk and counts the entries marked in use, stopping at the
// first status other than _HEAPOK. The tests only use the difference between two counts taken
// close together, never the absolute number.
int BlocksInUse() {
    _HEAPINFO entry{};
    int count = 0;
    while (_heapwalk(&entry) == _HEAPOK) {
        if (entry._useflag == _USEDENTRY) ++count;
    }
    return count;
}

// One way of getting and giving back an aligned block. release always receives the size, so the
// sized deletes can be called through the same signature, while the unsized forms ignore it.
struct AlignedForm {
    const char* name;
    void* (*allocate)(std::size_t size, std::align_val_t alignment);
    void (*release)(void* block, std::size_t size, std::align_val_t alignment);
};

// Six forms, each allocation paired with the delete of its own kind: single or array, sized or
// not, throwing or non-throwing. A non-throwing new that returns null stops the case at the
// assertion below rather than reaching its delete.
const AlignedForm kForms[] = {
    {"new, delete",
     [](std::size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); },
     [](void* block, std::size_t, std::align_val_t alignment) { ::operator delete(block, alignment); }},
    {"new, sized delete",
     [](std::size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); },
     [](void* block, std::size_t size, std::align_val_t alignment) { ::operator delete(block, size, alignment); }},
    {"new[], delete[]",
     [](std::size_t size, std::align_val_t alignment) { return ::operator new[](size, alignment); },
     [](void* block, std::size_t, std::align_val_t alignment) { ::operator delete[](block, alignment); }},
    {"new[], sized delete[]",
     [](std::size_t size, std::align_val_t alignment) { return ::operator new[](size, alignment); },
     [](void* block, std::size_t size, std::align_val_t alignment) { ::operator delete[](block, size, alignment); }},
    {"non-throwing new, delete",
     [](std::size_t size, std::align_val_t alignment) { return ::operator new(size, alignment, std::nothrow); },
     [](void* block, std::size_t, std::align_val_t alignment) { ::operator delete(block, alignment, std::nothrow); }},
    {"non-throwing new[], delete[]",
     [](std::size_t size, std::align_val_t alignment) { return ::operator new[](size, alignment, std::nothrow); },
     [](void* block, std::size_t, std::align_val_t alignment) {
         ::operator delete[](block, alignment, std::nothrow);
     }},
};

// 6 forms × 3 alignments × 4 sizes give 72 cases, each allocating and releasing kRounds blocks one
// after another.
TEST(AlignedAllocation, BlocksAreAlignedAndAllGoBack) {
    constexpr int kRounds = 1000;
    for (const AlignedForm& form : kForms) {
        for (const std::size_t alignment : {std::size_t{32}, std::size_t{64}, std::size_t{4096}}) {
            // Size 0 is included because even a zero-byte request must return a non-null pointer,
            // which the loop asserts and then frees.
            for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{100}, std::size_t{5000}}) {
                SCOPED_TRACE(::testing::Message()
                             << form.name << ", alignment " << alignment << ", " << size << " bytes");
                const std::align_val_t asAlign{alignment};
                const int before = BlocksInUse();
                bool allAligned = true;
                for (int round = 0; round < kRounds; ++round) {
                    void* block = form.allocate(size, asAlign);
                    ASSERT_NE(block, nullptr);
                    // Alignment is accumulated rather than checked each round, so a misaligned
                    // form reports one failure instead of a thousand. Once a block is misaligned,
                    // the && skips the remaining checks.
                    allAligned = allAligned && reinterpret_cast<std::uintptr_t>(block) % alignment == 0;
                    // Every requested byte is written, so a block shorter than asked for would be
                    // overrun here.
                    std::memset(block, 0xA5, size);
                    form.release(block, size, asAlign);
                }
                // If each round lost one block, the count would grow by at least kRounds. Staying
                // below that tolerates a few unrelated blocks appearing between the two walks.
                EXPECT_TRUE(allAligned);
                // No other thread allocates here; a lost block would show once per round.
                EXPECT_LT(BlocksInUse() - before, kRounds);
            }
        }
    }
}

}  // namespace
}  // namespace seo::win32::testing
