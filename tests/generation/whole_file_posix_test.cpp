// Whole-file writes where only POSIX can set the scene: file modes, the umask, pipes, folders
// that refuse new files and a write that fails half-way.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "generation/whole_file.h"
#include "support/flow_test_support.h"

namespace seo {
namespace {

using testing::TemporaryFolder;
namespace fs = std::filesystem;

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Sets the umask for as long as it lives.
class Umask {
public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }

private:
    mode_t old_;
};

// Limits the size of files this process writes, so a write fails part-way as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);  // the write reports EFBIG instead
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        set_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    bool Set() const { return set_; }

private:
    rlimit old_{};
    void (*oldSignal_)(int) = nullptr;
    bool set_ = false;
};

TEST(WholeFileWritePosix, AWriteThatFailsPartWayLeavesTheOldFileAndNoTemporaryFile) {
    TemporaryFolder folder;
    folder.Write("a.txt", "old bytes");
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Set());
        EXPECT_FALSE(WriteWholeFile(folder.NativeFile("a.txt"), Bytes(10000, 'n')));
    }
    EXPECT_EQ(folder.Read("a.txt"), "old bytes");
    EXPECT_EQ(NamesIn(folder.Path()), std::set<std::string>{"a.txt"});
}

// A new file gets what any new file gets; one that replaces a file keeps that file's mode, as
// writing it in place did.
TEST(WholeFileWritePosix, ANewFileGetsTheModeOfAnyNewFileAndAReplacedOneKeepsItsOwn) {
    struct Case {
        const char* what;
        mode_t umask;
        mode_t oldMode;  // 0: no old file
        mode_t expected;
    };
    const Case cases[] = {
        {"a new file", 022, 0, 0644},
        {"a new file under a strict umask", 077, 0, 0600},
        {"over a private file", 022, 0600, 0600},
        {"over a file open to all", 027, 0666, 0666},
        {"over an executable file", 022, 0755, 0755},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        if (c.oldMode != 0) {
            folder.Write("a.txt", "old");
            ASSERT_EQ(::chmod(folder.File("a.txt").c_str(), c.oldMode), 0);
        }
        {
            Umask mask(c.umask);
            EXPECT_TRUE(WriteWholeFile(folder.NativeFile("a.txt"), ToBytes("new")));
        }
        EXPECT_EQ(ModeOf(folder.File("a.txt")), c.expected);
        EXPECT_EQ(folder.Read("a.txt"), "new");
    }
}

TEST(WholeFileWritePosix, APipeAtTheNameIsLeftAloneAtOnce) {
    TemporaryFolder folder;
    ASSERT_EQ(::mkfifo(folder.File("pipe.txt").c_str(), 0644), 0);
    EXPECT_FALSE(WriteWholeFile(folder.NativeFile("pipe.txt"), ToBytes("new")));
    EXPECT_TRUE(fs::is_fifo(folder.File("pipe.txt")));
    EXPECT_EQ(NamesIn(folder.Path()), std::set<std::string>{"pipe.txt"});
}

TEST(WholeFileWritePosix, AFolderThatTakesNoNewFileKeepsItsFiles) {
    if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the super-user";
    struct Case {
        const char* what;
        bool oldFile;
    };
    const Case cases[] = {{"a new name", false}, {"an old file", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        if (c.oldFile) folder.Write("a.txt", "old");
        ASSERT_EQ(::chmod(folder.Path().c_str(), 0555), 0);
        EXPECT_FALSE(WriteWholeFile(folder.NativeFile("a.txt"), ToBytes("new")));
        EXPECT_EQ(NamesIn(folder.Path()), c.oldFile ? std::set<std::string>{"a.txt"} : std::set<std::string>{});
        if (c.oldFile) {
            EXPECT_EQ(folder.Read("a.txt"), "old");
        }
    }
}

}  // namespace
}  // namespace seo
