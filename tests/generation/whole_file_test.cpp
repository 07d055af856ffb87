/*
 * Tests WriteWholeFile, ReadWholeFile and the file identity helpers on every platform. A write
 * must leave exactly the new bytes at the name and no other file in the folder. On failure, the
 * folder and any old file must be left untouched. A symbolic link at the name is replaced by a
 * plain file, and its target is never written. TemporaryPathBeside must put its name next to the
 * target within kLongestTemporaryName, concurrent writers must never show a reader mixed bytes,
 * and IdentifyFile and IsSameFile must agree across spellings and links.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <latch>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "generation/file_system_cases.h"
#include "generation/whole_file.h"
#include "generation/whole_file_names.h"
#include "support/flow_test_support.h"
#include "support/held_file.h"

namespace seo {
namespace {

using testing::TemporaryFolder;
namespace fs = std::filesystem;

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// std::filesystem reads a std::u8string as UTF-8, so the Chinese names here reach the system as
// UTF-8 on every platform rather than through the narrow code page.
fs::path FromUtf8(const std::string& path) { return std::u8string(path.begin(), path.end()); }

NativePath Native(const std::string& path) { return NativePath(path); }

// Every name in the folder, so a test sees what a write left behind (a temporary file too).
std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    // Each name is turned back into UTF-8 bytes in a std::string, so the sets compare directly
    // with the byte strings the tests build.
    for (const fs::directory_entry& entry : fs::directory_iterator(FromUtf8(folder))) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace(name.begin(), name.end());
    }
    return names;
}

// symlink_status does not follow a link, so a symbolic link at the path counts as no plain file.
bool IsPlainFile(const std::string& path) { return fs::symlink_status(FromUtf8(path)).type() == fs::file_type::regular; }

// 83 ideographs and ".txt": 253 bytes, about the longest name a file system takes.
std::string LongestChineseName() {
    std::string name;
    for (int i = 0; i < 83; ++i) name += "\xE6\x96\x87";  // 文
    return name + ".txt";
}

std::string Pattern(char letter, std::size_t size) { return std::string(size, letter); }

TEST(WholeFileWrite, PutsExactlyTheBytesAtTheName) {
    struct Case {
        const char* what;
        std::string name;
        std::optional<std::string> old;
        std::string bytes;
    };
    // (3u << 20) + 7 is 3145735 bytes, 7 past three whole mebibytes.
    const Case cases[] = {
        {"a new file", "plain.txt", std::nullopt, "new bytes\r\n"},
        {"over a longer file: nothing of it stays", "longer.txt", std::string(5000, 'o'), "short"},
        {"no bytes over a file", "emptied.txt", "old bytes", ""},
        {"a Chinese name", "\xE4\xB8\xAD\xE6\x96\x87\xE6\x96\x87\xE4\xBB\xB6.txt", "\xE6\x97\xA7", "\xE6\x96\xB0"},
        {"the longest name, its temporary name cut short", LongestChineseName(), "old", "new"},
        {"bytes past one write's piece", "large.txt", "old", Pattern('L', (3u << 20) + 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        if (c.old) folder.Write(c.name, *c.old);
        EXPECT_TRUE(WriteWholeFile(folder.NativeFile(c.name), ToBytes(c.bytes)));
        EXPECT_EQ(folder.Read(c.name), c.bytes);
        EXPECT_EQ(ReadWholeFile(folder.NativeFile(c.name)), ToBytes(c.bytes));
        // Appending a NUL byte names a path the system call would cut short at the NUL;
        // ReadWholeFile must give no bytes for it, not the file before the NUL.
        EXPECT_EQ(ReadWholeFile(NativePath(folder.File(c.name) + std::string(1, '\0'))), Bytes());
        EXPECT_TRUE(IsPlainFile(folder.File(c.name)));
        // The set holds only the target's name, so the temporary file a write uses must be gone
        // once it reports success.
        EXPECT_EQ(NamesIn(folder.Path()), std::set<std::string>{c.name});
    }
}

TEST(WholeFileWrite, FailsCleanlyAndLeavesTheOldFileAsItWas) {
    struct Case {
        const char* what;
        // Prepares the folder and gives the path to write to.
        std::function<std::string(const TemporaryFolder&)> prepare;
        // These are the names the folder must hold after the failed write; anything more, such as
        // a leftover temporary file, fails the row.
        std::set<std::string> namesAfter;
        std::string keptFile;  // a file whose bytes are "kept" before and after
    };
    const Case cases[] = {
        {"a name that is a folder",
         [](const TemporaryFolder& folder) {
             // The target is a folder named "sub", and the kept file goes inside it, so the outer
             // listing shows only "sub".
             fs::create_directory(FromUtf8(folder.File("sub")));
             return folder.File("sub");
         },
         {"sub"},
         "sub/inside.txt"},
        {"a missing folder", [](const TemporaryFolder& folder) { return folder.File("missing/a.txt"); }, {"kept.txt"},
         "kept.txt"},
        {"a path that ends in a separator", [](const TemporaryFolder& folder) { return folder.Path() + "/"; },
         {"kept.txt"}, "kept.txt"},
        {"an empty path", [](const TemporaryFolder&) { return std::string(); }, {"kept.txt"}, "kept.txt"},
        // The system call would take the path up to the NUL byte: another file.
        {"a name with a NUL byte", [](const TemporaryFolder& folder) { return folder.File(std::string("kept.txt\0x", 10)); },
         {"kept.txt"}, "kept.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        const std::string path = c.prepare(folder);
        // The kept file is written after prepare, so in the folder row it lands inside the folder
        // the write must not replace.
        folder.Write(c.keptFile, "kept");
        EXPECT_FALSE(WriteWholeFile(Native(path), ToBytes("new")));
        EXPECT_EQ(NamesIn(folder.Path()), c.namesAfter);
        EXPECT_EQ(folder.Read(c.keptFile), "kept");
    }
}

TEST(WholeFileWrite, AFileHeldByAnotherWriterKeepsItsBytes) {
    TemporaryFolder folder;
    folder.Write("held.txt", "being written elsewhere");
    {
        // The holder lives only in this block; it lets go of the file before the checks below.
        testing::FileHeldByAnotherWriter held(folder.File("held.txt"));
        ASSERT_TRUE(held.Held());
        EXPECT_FALSE(WriteWholeFile(folder.NativeFile("held.txt"), ToBytes("new")));
    }
    EXPECT_EQ(folder.Read("held.txt"), "being written elsewhere");
    EXPECT_EQ(NamesIn(folder.Path()), std::set<std::string>{"held.txt"});
    // Once the other writer is done, the name is free again.
    EXPECT_TRUE(WriteWholeFile(folder.NativeFile("held.txt"), ToBytes("new")));
    EXPECT_EQ(folder.Read("held.txt"), "new");
}

TEST(WholeFileWrite, AReadOnlyFileKeepsItsBytes) {
    if (!testing::PermissionsBind()) GTEST_SKIP() << "file permissions do not bind the super-user";
    TemporaryFolder folder;
    folder.Write("read-only.txt", "protected");
    fs::permissions(FromUtf8(folder.File("read-only.txt")), fs::perms::owner_write | fs::perms::group_write |
                    fs::perms::others_write, fs::perm_options::remove);
    EXPECT_FALSE(WriteWholeFile(folder.NativeFile("read-only.txt"), ToBytes("new")));
    EXPECT_EQ(folder.Read("read-only.txt"), "protected");
    EXPECT_EQ(NamesIn(folder.Path()), std::set<std::string>{"read-only.txt"});
    fs::permissions(FromUtf8(folder.File("read-only.txt")), fs::perms::owner_write, fs::perm_options::add);
}

TEST(WholeFileWrite, ReplacesASymbolicLinkNeverItsTarget) {
    struct Case {
        const char* what;
        bool targetExists;
    };
    const Case cases[] = {{"a link to a file in another folder", true}, {"a dangling link", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The link's target lives in a second folder, so a write that followed the link would show
        // there and not in the folder under test.
        TemporaryFolder folder, elsewhere;
        if (c.targetExists) elsewhere.Write("target.txt", "the target's own bytes");
        if (!testing::MakeSymbolicLink(elsewhere.File("target.txt"), folder.File("out.txt")))
            GTEST_SKIP() << "this system makes no symbolic links for this process";
        EXPECT_TRUE(WriteWholeFile(folder.NativeFile("out.txt"), ToBytes("new")));
        EXPECT_TRUE(IsPlainFile(folder.File("out.txt")));
        EXPECT_EQ(folder.Read("out.txt"), "new");
        EXPECT_EQ(NamesIn(folder.Path()), std::set<std::string>{"out.txt"});
        if (c.targetExists) {
            EXPECT_EQ(elsewhere.Read("target.txt"), "the target's own bytes");
        } else {
            // With a dangling link, the target's folder must stay empty: the write may not create
            // the file the link points to.
            EXPECT_TRUE(NamesIn(elsewhere.Path()).empty());
        }
    }
}

TEST(WholeFileTemporaryName, StaysBesideTheTargetAndWithinTheLongestName) {
    struct Case {
        const char* what;
        std::string target;
        std::string expected;  // empty: no temporary name at all
    };
    const std::string longest = LongestChineseName();
    // 255 - ".", "." and 16 digits, ".tmp": 233 bytes of the name, cut back to 77 whole ideographs.
    const std::string cut = longest.substr(0, 77 * 3);
    const Case cases[] = {
        {"in a folder", "out/a.txt", "out/.a.txt.00000000000000ff.tmp"},
        {"no folder", "a.txt", ".a.txt.00000000000000ff.tmp"},
        {"a long Chinese name, cut at a character's edge", "d/" + longest, "d/." + cut + ".00000000000000ff.tmp"},
        {"no name", "out/", ""},
        {"nothing", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The unique value 0xff becomes 16 zero-padded lowercase hex digits. The temporary name is
        // "." plus the target's file name, ".", those digits and ".tmp", in the target's folder. A
        // target with no file name, such as "out/" or "", gives an empty path.
        const NativePath temporary = TemporaryPathBeside(NativePath(c.target), 0xff);
        EXPECT_EQ(temporary.Raw(), c.expected);
        // kLongestTemporaryName bounds the temporary file's own name, not its folder.
        EXPECT_LE(temporary.AfterLastSeparator().Raw().size(), kLongestTemporaryName);
    }
    // Two consecutive calls must give different values.
    EXPECT_NE(NextTemporaryUnique(), NextTemporaryUnique());
}

// Writers of one name and a reader, all at once. Whatever the order, every read and the end
// result are one writer's bytes whole: the file that was there first, or a writer's that
// said it was written.
TEST(WholeFileThreads, WritersOfOneNameNeverMixTheirBytes) {
    // Pattern i is letter 'a'+i repeated (i+1)*65536 times, so patterns differ in both byte and
    // length (65536 to 327680 bytes). Pattern 0 is the file's content before the threads start.
    constexpr int kWriters = 4;
    constexpr int kRounds = 25;
    TemporaryFolder folder;
    const NativePath path = folder.NativeFile("shared.txt");
    std::vector<Bytes> patterns;
    for (int i = 0; i <= kWriters; ++i) patterns.push_back(ToBytes(Pattern(static_cast<char>('a' + i), (i + 1) * 65536)));
    ASSERT_TRUE(WriteWholeFile(path, patterns[0]));

    // The latch counts the four writers and the reader, so none starts until all five are waiting,
    // and the reader overlaps the writes.
    std::latch start(kWriters + 1);
    std::atomic<int> writersLeft{kWriters};
    std::vector<int> successes(kWriters + 1, 0);
    std::vector<std::thread> threads;
    for (int i = 1; i <= kWriters; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) successes[i] += WriteWholeFile(path, patterns[i]) ? 1 : 0;
            // Decremented after a writer's last round; the reader stops once it sees zero.
            --writersLeft;
        });
    }
    std::vector<Bytes> mixed;
    threads.emplace_back([&] {
        start.arrive_and_wait();
        // mixed is touched only by the reader thread and read after join, so it needs no lock.
        while (writersLeft > 0) {
            Bytes read = ReadWholeFile(path);
            if (std::find(patterns.begin(), patterns.end(), read) == patterns.end()) mixed.push_back(std::move(read));
        }
    });
    for (std::thread& thread : threads) thread.join();

    EXPECT_TRUE(mixed.empty()) << mixed.size() << " reads were no writer's bytes";
    // The starting file counts as written once, so a file that still holds pattern 0 at the end
    // passes the check below.
    successes[0] = 1;
    const Bytes last = ReadWholeFile(path);
    const auto writer = std::find(patterns.begin(), patterns.end(), last);
    ASSERT_NE(writer, patterns.end());
    // The final bytes must belong to a writer whose WriteWholeFile reported success at least once.
    EXPECT_GT(successes[writer - patterns.begin()], 0);
    EXPECT_EQ(NamesIn(folder.Path()), std::set<std::string>{"shared.txt"});
}

TEST(FileIdentity, SameFileThroughEverySpellingAndNoOtherFile) {
    TemporaryFolder folder;
    const std::string chinese = "\xE4\xB8\xAD\xE6\x96\x87.txt";  // 中文.txt
    folder.Write("a.txt", "same bytes");
    folder.Write("b.txt", "same bytes");
    folder.Write(chinese, "x");
    fs::create_directory(FromUtf8(folder.File("sub")));
    fs::create_hard_link(FromUtf8(folder.File("a.txt")), FromUtf8(folder.File("hard.txt")));
    fs::create_hard_link(FromUtf8(folder.File(chinese)), FromUtf8(folder.File("\xE7\xA1\xAC.txt")));  // 硬.txt

    struct Case {
        const char* what;
        std::string a;
        std::string b;
        bool same;
    };
    const std::string base = folder.Path();
    // A missing path is never the same file as anything, not even itself, and neither is an empty
    // path or one with a NUL byte.
    const Case cases[] = {
        {"one path twice", base + "/a.txt", base + "/a.txt", true},
        {"through ./", base + "/a.txt", base + "/./a.txt", true},
        {"through a folder and ..", base + "/a.txt", base + "/sub/../a.txt", true},
        {"a hard link", base + "/a.txt", base + "/hard.txt", true},
        {"a hard link of a Chinese name", folder.File(chinese), folder.File("\xE7\xA1\xAC.txt"), true},
        {"a folder and its spelling through a subfolder", base, base + "/sub/..", true},
#ifdef _WIN32
        {"another letter case", base + "/a.txt", base + "/A.TXT", true},
#endif
        {"two files of equal bytes", base + "/a.txt", base + "/b.txt", false},
        {"a file and its folder", base + "/a.txt", base, false},
        {"a missing file", base + "/a.txt", base + "/missing.txt", false},
        {"one missing file twice", base + "/missing.txt", base + "/missing.txt", false},
        {"an empty path", "", "", false},
        {"a path with a NUL byte", base + "/a.txt", base + std::string("/a.txt\0", 7), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pair is checked in both orders, since IsSameFile must not depend on which path
        // comes first.
        EXPECT_EQ(IsSameFile(Native(c.a), Native(c.b)), c.same);
        EXPECT_EQ(IsSameFile(Native(c.b), Native(c.a)), c.same);
        const std::optional<FileIdentity> a = IdentifyFile(Native(c.a));
        const std::optional<FileIdentity> b = IdentifyFile(Native(c.b));
        // Both identities must exist and be equal; a missing file's nullopt never counts as equal.
        EXPECT_EQ(a && b && *a == *b, c.same);
    }
    EXPECT_FALSE(IdentifyFile(Native(base + "/missing.txt")));
}

TEST(FileIdentity, SymbolicLinksAreFollowed) {
    TemporaryFolder folder, elsewhere;
    elsewhere.Write("target.txt", "x");
    elsewhere.Write("other.txt", "x");
    if (!testing::MakeSymbolicLink(elsewhere.File("target.txt"), folder.File("link.txt")) ||
        !testing::MakeSymbolicLink(elsewhere.File("gone.txt"), folder.File("dangling.txt")))
        GTEST_SKIP() << "this system makes no symbolic links for this process";
    // Both helpers follow a link to its target. A dangling link has no identity, so it is not even
    // the same as itself.
    EXPECT_TRUE(IsSameFile(folder.NativeFile("link.txt"), elsewhere.NativeFile("target.txt")));
    EXPECT_FALSE(IsSameFile(folder.NativeFile("link.txt"), elsewhere.NativeFile("other.txt")));
    EXPECT_FALSE(IdentifyFile(folder.NativeFile("dangling.txt")));
    EXPECT_FALSE(IsSameFile(folder.NativeFile("dangling.txt"), folder.NativeFile("dangling.txt")));
}

// What the batch relies on: an identity taken once per input still tells the input's path from
// an output path that would replace it, and a written output is a file of its own.
TEST(FileIdentity, AnOutputThatWouldReplaceAnInputIsKnownByItsIdentity) {
    TemporaryFolder folder;
    folder.Write("in.txt", "input");
    const std::optional<FileIdentity> input = IdentifyFile(folder.NativeFile("in.txt"));
    ASSERT_TRUE(input);
    // EXPECT_EQ compares the optionals, so this passes only if both hold equal identities.
    EXPECT_EQ(IdentifyFile(NativePath(folder.Path() + "/./in.txt")), input);
    // out.txt does not exist yet, so its identity is empty and differs from the input's.
    EXPECT_NE(IdentifyFile(folder.NativeFile("out.txt")), input);
    ASSERT_TRUE(WriteWholeFile(folder.NativeFile("out.txt"), ToBytes("output")));
    EXPECT_NE(IdentifyFile(folder.NativeFile("out.txt")), input);
    // Writing over in.txt gives the name a new identity, so an identity taken before the write no
    // longer matches the file now there.
    ASSERT_TRUE(WriteWholeFile(folder.NativeFile("in.txt"), ToBytes("replaced")));
    EXPECT_NE(IdentifyFile(folder.NativeFile("in.txt")), input);
}

}  // namespace
}  // namespace seo
