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

// The service reads code page 936 as the converter of the system it runs on reads it: on Linux
// the C library's, on Windows the system's own. Both read the code page's characters alike and
// turn each byte they refuse into one "?", the byte after it read again. Where the two converters
// differ, the service need not read as the client does: it plays a service far away.
TEST(CodePageReader, ReadsAsTheSystemsConverterReads) {
    struct Case { const char* name; std::string bytes; std::string onLinux; std::string onWindows; };
    const Case kCases[] = {
        {"characters", "\xD6\xD0\xCE\xC4 ok", "中文 ok", "中文 ok"},
        {"the euro sign, one byte", "\x80", "€", "€"},
        // Windows' converter reads 0xFF as U+F8F5 only where it replaces what it refuses.
        {"0xFF", "a\xFF" "b", "a?b", "a?b"},
        // Nothing after a broken lead byte is lost, though Windows' converter would take the
        // byte along in its own replacement.
        {"a line break after a broken lead byte", "\x81\r\nok", "?\r\nok", "?\r\nok"},
        {"digits after a broken lead byte", "\x81" "12", "?12", "?12"},
        {"a byte no pair ends with", "\x81\x7F\xD6\xD0", "?\x7F中", "?\x7F中"},
        {"a lead byte at the end", "ab\xD4", "ab?", "ab?"},
        // Pairs of the user-defined area and pairs the code page leaves unassigned: the C library
        // refuses both bytes, Windows reads its private-use characters (U+E000, U+E810).
        {"a user-defined pair", "\xAA\xA1 ", "?? ", "\xEE\x80\x80 "},
        {"an unassigned pair", "\xD7\xFA ", "?? ", "\xEE\xA0\x90 "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
#ifdef _WIN32
        EXPECT_EQ(Cp936ToUtf8(c.bytes), c.onWindows);
#else
        EXPECT_EQ(Cp936ToUtf8(c.bytes), c.onLinux);
#endif
    }
}

// A stray lead byte before a space or a line break, early in a long text, at the edge of the
// converter's run (64 KiB on Windows) and before the last byte: every other character stays.
TEST(CodePageReader, LongTextsWithRefusedBytesKeepEveryOtherCharacter) {
    constexpr std::size_t kLines = 30000;
    constexpr std::size_t kAnsiLine = sizeof kLineAnsi - 1;
    constexpr std::size_t kUtf8Line = sizeof kLineUtf8 - 1;
    constexpr std::size_t kChinese = 14;  // bytes of code page 936 before " SEO" in each line
    // One byte first, so that a space falls at the run's last byte.
    std::string ansi = "x";
    std::string utf8 = "x";
    for (std::size_t i = 0; i < kLines; ++i) {
        ansi += kLineAnsi;
        utf8 += kLineUtf8;
    }
    const auto utf8At = [&](std::size_t at) {  // where the ASCII byte at `at` stands in UTF-8
        const std::size_t line = (at - 1) / kAnsiLine;
        const std::size_t column = (at - 1) % kAnsiLine;
        return 1 + line * kUtf8Line + (column - kChinese) + kChinese / 2 * 3;
    };
    for (const std::size_t at : {std::size_t{15}, std::size_t{65535}, std::size_t{65539}, ansi.size() - 1}) {
        SCOPED_TRACE(at);
        ASSERT_TRUE(ansi[at] == ' ' || ansi[at] == '\r' || ansi[at] == '\n');
        std::string broken = ansi;
        broken.insert(at, "\x81");
        std::string expected = utf8;
        expected.insert(utf8At(at), "?");
        const std::string converted = Cp936ToUtf8(broken);
        EXPECT_EQ(converted.size(), expected.size());
        EXPECT_TRUE(converted == expected) << "first difference at "
                                           << std::mismatch(converted.begin(), converted.end(), expected.begin(),
                                                            expected.end()).first - converted.begin();
    }
}

// UTF-16 in the byte order its mark says; a cut or lone surrogate or an odd byte count refuses the
// whole text.
TEST(Utf16Reader, ReadsWholeTextsOrNothing) {
    struct Case { const char* name; std::string bytes; std::optional<std::string> utf8; };
    const Case kCases[] = {
        {"little-endian", std::string("\xFF\xFE\x31\x75\x8E\x4E", 6), "由于"},
        {"big-endian", std::string("\xFE\xFF\x75\x31\x4E\x8E", 6), "由于"},
        {"a pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},
        {"only the mark", "\xFF\xFE", ""},
        {"an odd byte count", std::string("\xFF\xFE\x31\x75\x8E", 5), std::nullopt},
        {"a lone high surrogate", std::string("\xFF\xFE\x3D\xD8" "a\x00", 6), std::nullopt},
        {"a high surrogate at the end", std::string("\xFF\xFE" "a\x00\x3D\xD8", 6), std::nullopt},
        {"a lone low surrogate", std::string("\xFF\xFE\x00\xDE", 4), std::nullopt},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16ToUtf8(c.bytes), c.utf8);
    }
}

}  // namespace
}  // namespace seo::service
