// What the status line says of the batch's chosen files and folder.
#include <gtest/gtest.h>

#include "encoding/code_page.h"
#include "generation/selection_captions.h"

namespace seo {
namespace {

std::string Utf8(const Text& text) { return AnsiToUtf8(text).Raw(); }

TEST(SelectionCaptions, CountTheChosenFiles) {
    EXPECT_EQ(Utf8(FilesChosenCaption(24)), "已选择 24 个文件");
    EXPECT_EQ(Utf8(FilesChosenCaption(0)), "已选择 0 个文件");
}

TEST(SelectionCaptions, NameTheChosenFolder) {
    struct Case {
        const char* folder;
        const char* caption;
    };
    const Case cases[] = {
        {"", "未选择保存目录"},
        {"/data/输出", "保存到：输出"},
        {"/data/输出/", "保存到：输出"},
        {"/", "保存到：/"},
        // Sixteen characters show whole; a longer name keeps its start and its end.
        {"/data/一二三四五六七八九十一二三四五六", "保存到：一二三四五六七八九十一二三四五六"},
        {"/data/一二三四五六七八九十一二三四五六七", "保存到：一二三四五六七…十一二三四五六七"},
        {"/data/a-very-long-folder-name-for-articles", "保存到：a-very-…articles"},
#ifdef _WIN32
        {"C:\\", "保存到：C:\\"},
        {"D:\\文章\\输出", "保存到：输出"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(Utf8(SaveFolderCaption(NativePath(c.folder))), c.caption);
    }
}

}  // namespace
}  // namespace seo
