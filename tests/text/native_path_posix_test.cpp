#include "text/native_path.h"

#include <gtest/gtest.h>

namespace seo {
namespace {

// The folder keeps what the browser gave: a trailing separator is not merged away.
TEST(JoinPath, JoinsFolderAndNameAsTheyAre) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    };
    const Case cases[] = {
        {"/home/u", "a.txt", "/home/u/a.txt"},
        {"/home/u/", "a.txt", "/home/u//a.txt"},
        {"/", "\xE4\xB8\xAD.txt", "//\xE4\xB8\xAD.txt"},
        {"/home/u", "", "/home/u/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.joined);
        EXPECT_EQ(JoinPath(NativePath(c.folder), NativePath(c.name)).Raw(), c.joined);
    }
}

}  // namespace
}  // namespace seo
