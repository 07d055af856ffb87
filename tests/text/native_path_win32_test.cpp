#include "text/native_path.h"
#include "text/wide_path_win32.h"

#include <gtest/gtest.h>

namespace seo {
namespace {

// A name is cut at the last separator of either kind, byte by byte, Chinese names included.
TEST(NativePathWin32, NameAfterTheLastSeparatorOfEitherKind) {
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"C:\\Users\\u\\a.txt", "a.txt"},
        {"C:/Users/u/a.txt", "a.txt"},
        {"C:\\Users/u\\b.txt", "b.txt"},
        {"C:\\Users\\u/c.txt", "c.txt"},
        {"D:\\\xE6\x96\x87\xE7\xAB\xA0\\\xE4\xB8\xAD.txt", "\xE4\xB8\xAD.txt"},
        {"\\\\server\\share\\d.txt", "d.txt"},
        {"C:\\folder\\", ""},
        {"plain.txt", "plain.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(NativePath(c.path).AfterLastSeparator().Raw(), c.name);
    }
}

// The folder keeps what the browser gave: a trailing separator is not merged away.
TEST(NativePathWin32, JoinsFolderAndNameAsTheyAre) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    };
    const Case cases[] = {
        {"C:\\u", "a.txt", "C:\\u\\a.txt"},
        {"C:\\u\\", "a.txt", "C:\\u\\\\a.txt"},
        {"C:\\", "\xE4\xB8\xAD.txt", "C:\\\\\xE4\xB8\xAD.txt"},
        {"C:\\u", "", "C:\\u\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.joined);
        EXPECT_EQ(JoinPath(NativePath(c.folder), NativePath(c.name)).Raw(), c.joined);
    }
}

// UTF-8 inside, UTF-16 at the call: Chinese and characters beyond the BMP survive the way there
// and back; bytes that are not UTF-8 give no path rather than a wrong one.
TEST(NativePathWin32, WideAtTheCallAndBack) {
    const std::string chinese = "C:\\\xE6\x96\x87\xE7\xAB\xA0\\\xE4\xB8\xAD\xE6\x96\x87.txt";
    EXPECT_EQ(WidePath(NativePath(chinese)), L"C:\\\u6587\u7AE0\\\u4E2D\u6587.txt");
    EXPECT_EQ(NativePathFromWide(WidePath(NativePath(chinese))).Raw(), chinese);

    const std::string beyond = "\xF0\x9F\x98\x80.txt";  // U+1F600, a surrogate pair in UTF-16
    EXPECT_EQ(WidePath(NativePath(beyond)), L"\U0001F600.txt");
    EXPECT_EQ(NativePathFromWide(WidePath(NativePath(beyond))).Raw(), beyond);

    EXPECT_TRUE(WidePath(NativePath("C:\\\xD6\xD0.txt")).empty());  // code page 936 bytes
    EXPECT_TRUE(WidePath(NativePath()).empty());
}

}  // namespace
}  // namespace seo
