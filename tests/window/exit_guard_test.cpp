// Whether ending the program asks first: only with an article typed, a run or a batch going,
// and a second request to close while the question is open never asks again.
#include "window/exit_guard.h"

#include <gtest/gtest.h>

#include "generation/batch_progress.h"
#include "generation/control_names.h"
#include "support/fake_window_services.h"

namespace seo::window {
namespace {

// One row of the article table: the case's name for the trace, the box's text, and whether
// HoldsArticle must find an article in it.
struct ArticleCase {
    const char* name;
    Text text;
    bool holdsArticle;
};

// Blank-only texts, full-width spaces included, hold no article, and any other character does. The
// trail-byte row shares its second byte with the full-width space, so blanks must be judged by
// whole characters, not by bytes. A lone lead byte at the end still counts as an article.
const ArticleCase kArticleTable[] = {
    {"empty", "", false},
    {"spaces, tabs and line breaks", " \t\r\n\r\n  ", false},
    {"full-width spaces", "\xA1\xA1\r\n\xA1\xA1", false},
    {"one letter", "a", true},
    {"a letter among blanks", "\r\n  x \r\n", true},
    {"a Chinese character", "\xD6\xD0", true},                    // 中
    {"a character whose trail byte is A1", "\xB0\xA1", true},    // 啊
    {"a lone lead byte at the end", "  \xA1", true},
    {"punctuation only", "\xA3\xAC", true},                      // ，
};

TEST(ExitGuard, WhatCountsAsATypedArticle) {
    for (const ArticleCase& c : kArticleTable) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HoldsArticle(c.text), c.holdsArticle);
    }
}

TEST(ExitGuard, AnyWorkAtStakeIsSomethingToLose) {
    // The three bits walk all eight mixes of the three flags; only bits 0, with every flag false,
    // leaves nothing to lose.
    for (int bits = 0; bits < 8; ++bits) {
        const WorkAtStake work{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
        EXPECT_EQ(SomethingToLose(work), bits != 0) << bits;
    }
}

class ExitGuardWindow : public ::testing::Test {
protected:
    // The question is answered from `answer`; each time it is asked is counted.
    ExitGuard Guard() {
        // The lambda reads answer_ and duringQuestion_ through this when the question is asked,
        // not when the guard is built, so a test may set them after calling Guard().
        return ExitGuard(window_, state_, [this] {
            ++asked_;
            if (duringQuestion_) duringQuestion_();
            return answer_;
        });
    }

    testing::FakeWindowServices window_;
    ProcessState state_;
    int asked_ = 0;
    bool answer_ = false;
    std::function<void()> duringQuestion_;
};

TEST_F(ExitGuardWindow, NothingToLoseClosesWithoutAsking) {
    window_.SetText(control::kSourceBox, " \r\n");
    ExitGuard guard = Guard();
    EXPECT_TRUE(guard.MayClose());
    EXPECT_EQ(asked_, 0);
}

TEST_F(ExitGuardWindow, ATypedArticleAsksAndTheAnswerDecides) {
    window_.SetText(control::kSourceBox, "\xCE\xC4\xD5\xC2");  // 文章
    ExitGuard guard = Guard();
    answer_ = false;
    EXPECT_FALSE(guard.MayClose());
    EXPECT_EQ(window_.TextOf(control::kSourceBox), "\xCE\xC4\xD5\xC2");
    answer_ = true;
    EXPECT_TRUE(guard.MayClose());
    EXPECT_EQ(asked_, 2);
}

TEST_F(ExitGuardWindow, ARunGoingAsksEvenWithAnEmptyBox) {
    ExitGuard guard = Guard();
    state_.Status().RunStarted();
    EXPECT_FALSE(guard.MayClose());
    EXPECT_EQ(asked_, 1);
    state_.Status().RunEnded("");
    EXPECT_TRUE(guard.MayClose());
    EXPECT_EQ(asked_, 1);
}

TEST_F(ExitGuardWindow, EveryBatchGoingAsksNotOnlyTheNewest) {
    ExitGuard guard = Guard();
    // The older batch starts with two files and the newer with one. After the newer's file and one
    // of the older's, a file is still under way. The last FileDone, with an outcome left at its
    // defaults, ends the work, and the guard closes without a third question.
    const auto older = BatchProgress::Start(window_, state_.Status(), 2, NativePath());
    const auto newer = BatchProgress::Start(window_, state_.Status(), 1, NativePath());
    FileOutcome saved;
    saved.saved = true;
    newer->FileDone(NativePath(), saved);
    EXPECT_FALSE(guard.MayClose()) << "the older batch still has files under way";
    older->FileDone(NativePath(), saved);
    EXPECT_FALSE(guard.MayClose());
    older->FileDone(NativePath(), FileOutcome{});
    EXPECT_TRUE(guard.MayClose());
    EXPECT_EQ(asked_, 2);
    window_.RunPosted();
}

TEST_F(ExitGuardWindow, ASecondCloseWhileTheQuestionIsOpenIsRefusedWithoutAsking) {
    window_.SetText(control::kSourceBox, "x");
    ExitGuard guard = Guard();
    bool nested = true;
    // This MayClose runs while the outer question is still open; it must return false without
    // raising asked_.
    duringQuestion_ = [&] { nested = guard.MayClose(); };
    answer_ = true;
    EXPECT_TRUE(guard.MayClose());
    EXPECT_FALSE(nested);
    EXPECT_EQ(asked_, 1);
}

}  // namespace
}  // namespace seo::window
