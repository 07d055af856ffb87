// The window tests run on this thread, the window's, with OLE as the program has it.
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const bool ole = SUCCEEDED(::OleInitialize(nullptr));
    const int result = RUN_ALL_TESTS();
    if (ole) ::OleUninitialize();
    return result;
}
