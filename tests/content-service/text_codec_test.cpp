// The service's code page conversion on texts long enough that its output grows many times.
#include "text_codec.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

// Allocation may leave errno changed even when it succeeds (the allocator tries one way to get
// memory, then another). While set, every allocation on this thread does so, so a conversion
// that reads errno after growing its output reads this instead of its own error.
thread_local bool t_allocationChangesErrno = false;

}  // namespace

// The replacement pair allocates with malloc and frees with free, which the compiler cannot
// tell from a mismatch once it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    if (t_allocationChangesErrno) errno = ENOMEM;
    return block;
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { ::operator delete(block); }

// Every other unaligned form goes through the pair above, so whatever this program allocates
// (a sort's nothrow buffer, an array) is freed by the allocator that made it.
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete[](void* block) noexcept { ::operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { ::operator delete(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { ::operator delete(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { ::operator delete(block); }

namespace seo::service {
namespace {

class AllocationChangesErrno {
public:
    AllocationChangesErrno() { t_allocationChangesErrno = true; }
    ~AllocationChangesErrno() { t_allocationChangesErrno = false; }
};

// "原创内容生成。" in code page 936, and the same in UTF-8.
constexpr char kLineAnsi[] = "\xD4\xAD\xB4\xB4\xC4\xDA\xC8\xDD\xC9\xFA\xB3\xC9\xA1\xA3 SEO\r\n";
constexpr char kLineUtf8[] = "\xE5\x8E\x9F\xE5\x88\x9B\xE5\x86\x85\xE5\xAE\xB9\xE7\x94\x9F\xE6\x88\x90\xE3\x80\x82 SEO\r\n";

TEST(CodePageReader, OutputGrowingAfterAFullBufferLosesNoCharacter) {
    std::string ansi;
    std::string utf8;
    // Far more than one conversion buffer, so the output grows right after the buffer filled.
    for (int i = 0; i < 20000; ++i) {
        ansi += kLineAnsi;
        utf8 += kLineUtf8;
    }
    for (const bool changesErrno : {false, true}) {
        SCOPED_TRACE(changesErrno ? "allocation changes errno" : "allocation keeps errno");
        std::string converted;
        {
            std::optional<AllocationChangesErrno> clobber;
            if (changesErrno) clobber.emplace();
            converted = Cp936ToUtf8(ansi);
        }
        EXPECT_EQ(converted.size(), utf8.size());
        EXPECT_TRUE(converted == utf8) << "first difference at "
                                       << std::mismatch(converted.begin(), converted.end(), utf8.begin(), utf8.end())
                                              .first - converted.begin();
    }
}

TEST(CodePageReader, RefusedBytesStillBecomeOneMarkEach) {
    AllocationChangesErrno clobber;
    // A byte the code page lacks, and a lead byte at the very end.
    EXPECT_EQ(Cp936ToUtf8("a\xFF" "b"), "a?b");
    EXPECT_EQ(Cp936ToUtf8("ab\xD4"), "ab?");
}

}  // namespace
}  // namespace seo::service
