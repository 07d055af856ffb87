// The window tests run on this thread, the window's, with OLE as the program has it.
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <string>

#include "window_fixture.h"

int main(int argc, char** argv) {
    const bool ole = SUCCEEDED(::OleInitialize(nullptr));
    char child[64] = {};
    const DWORD length = ::GetEnvironmentVariableA("SEO_WIN32_TEST_CHILD", child, sizeof child);
    if (length > 0 && length < sizeof child) {
        const auto routine = seo::win32::testing::FindChildRoutine(child);
        return routine ? routine() : 2;
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (ole) ::OleUninitialize();
    return result;
}
