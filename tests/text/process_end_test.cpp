#include "text/process_end.h"

#include <cstdio>

#include <gtest/gtest.h>

namespace seo {
namespace {

void SayFirst() {
    std::fputs("first registered;", stderr);
    std::fflush(stderr);
}
void SaySecond() {
    std::fputs("second registered;", stderr);
    std::fflush(stderr);
}

// The registered routines run, the last registered first, and the exit code is the one given.
TEST(ProcessEndDeathTest, RunsTheRoutinesThenEndsWithTheCode) {
    EXPECT_EXIT(
        {
            RunAtProcessEnd(&SayFirst);
            RunAtProcessEnd(&SaySecond);
            EndProcess(7);
        },
        ::testing::ExitedWithCode(7), "second registered;first registered;");
}

TEST(ProcessEnd, RefusesNoRoutine) { EXPECT_FALSE(RunAtProcessEnd(nullptr)); }

}  // namespace
}  // namespace seo
