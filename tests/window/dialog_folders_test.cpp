// Where the batch's dialogs open: the program's folder until files are chosen, then theirs; the
// folder browser at the folder chosen last. Cancelled dialogs change neither.
#include <gtest/gtest.h>

#include <vector>

#include "window/dialog_folders.h"

namespace seo::window {
namespace {

TEST(DialogFolders, OpenWhereTheUserChoseLastAndCancelChangesNothing) {
    DialogFolders folders(NativePath("/opt/program"));
    EXPECT_EQ(folders.FilesFolder().Raw(), "/opt/program");
    EXPECT_TRUE(folders.OutputFolder().Empty());

    folders.FilesChosen(std::vector<NativePath>{NativePath("/data/in/a.txt"), NativePath("/other/b.txt")});
    EXPECT_EQ(folders.FilesFolder().Raw(), "/data/in/");
    folders.FilesChosen({});
    EXPECT_EQ(folders.FilesFolder().Raw(), "/data/in/");
    // A bare name says nothing of a folder.
    folders.FilesChosen(std::vector<NativePath>{NativePath("c.txt")});
    EXPECT_EQ(folders.FilesFolder().Raw(), "/data/in/");

    folders.OutputChosen(NativePath("/data/out"));
    EXPECT_EQ(folders.OutputFolder().Raw(), "/data/out");
    folders.OutputChosen(NativePath());
    EXPECT_EQ(folders.OutputFolder().Raw(), "/data/out");
}

TEST(DialogFolders, FolderOfAPathKeepsItsSeparator) {
    struct Case {
        const char* path;
        const char* folder;
    };
    const Case cases[] = {
        {"/data/in/a.txt", "/data/in/"},
        {"/a.txt", "/"},
        {"a.txt", ""},
        {"", ""},
#ifdef _WIN32
        {"C:\\文章\\一.txt", "C:\\文章\\"},
        {"C:\\a.txt", "C:\\"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FolderOfPath(NativePath(c.path)).Raw(), c.folder);
    }
}

TEST(DialogFolders, TextFilesAreOfferedFirstThenAllFiles) {
    ASSERT_EQ(std::size(kOpenFileFilters), 2u);
    EXPECT_EQ(kOpenFileFilters[0].label, "文本文件 (*.txt)");
    EXPECT_EQ(kOpenFileFilters[0].pattern, "*.txt");
    EXPECT_EQ(kOpenFileFilters[1].label, "所有文件 (*.*)");
    EXPECT_EQ(kOpenFileFilters[1].pattern, "*.*");
}

}  // namespace
}  // namespace seo::window
