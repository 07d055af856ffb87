// The status label: every caption the flows can give it shows whole in its box with the font it
// is drawn in, and a click on it opens the details of what it shows, with the hand cursor while
// there are any.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "generation/batch_progress.h"
#include "generation/control_names.h"
#include "generation/failure_cause.h"
#include "generation/run_outcome.h"
#include "generation/system_texts.h"
#include "win32/wide_text.h"
#include "caption_fit.h"
#include "window_capture.h"
#include "window_fixture.h"

namespace seo::win32::testing {
namespace {

// The name goes into SCOPED_TRACE and the printed line, so a failed check says which caption it
// was.
struct CaptionCase {
    std::string name;
    Text caption;
};

// With kNone every pass completed; otherwise the last pass failed with that cause, so one fewer
// completed. Example: Outcome(99, kUnreachable) gives failedPass 99 and completedPasses 98.
RunOutcome Outcome(int passes, FailureCause cause) {
    RunOutcome outcome;
    outcome.passes = passes;
    if (cause == FailureCause::kNone) {
        outcome.completedPasses = passes;
    } else {
        outcome.failedPass = passes;
        outcome.completedPasses = passes - 1;
        outcome.failure.cause = cause;
    }
    return outcome;
}

// Every caption the flows put on the label, with the longest numbers each can carry.
std::vector<CaptionCase> EveryCaption() {
    std::vector<CaptionCase> cases = {{"busy", texts::kBusyCaption}, {"bad pass count", BadPassCountCaption()}};
    // The pairs reach both one and two digits on each side of the slash, up to 99/99 for the
    // widest.
    for (auto [pass, passes] : {std::pair{1, 2}, {9, 10}, {10, 99}, {99, 99}}) {
        cases.push_back({"pass " + std::to_string(pass) + "/" + std::to_string(passes), RunningCaption(pass, passes)});
    }
    for (int passes : {1, 99}) {
        cases.push_back({"done of " + std::to_string(passes), RunOutcomeCaption(Outcome(passes, FailureCause::kNone))});
        // Takes each integer value from kUnreachable through kCancelled as a cause, with 1 and 99
        // passes each.
        for (int c = static_cast<int>(FailureCause::kUnreachable); c <= static_cast<int>(FailureCause::kCancelled); ++c) {
            const auto cause = static_cast<FailureCause>(c);
            cases.push_back({std::string(CauseName(cause)) + " of " + std::to_string(passes),
                             RunOutcomeCaption(Outcome(passes, cause))});
        }
    }
    // Batch counts run from the first file of one up to five digits on both sides.
    for (auto [done, total] : {std::pair{0, 1}, {12345, 99999}, {99999, 99999}}) {
        cases.push_back({"batch " + std::to_string(done) + "/" + std::to_string(total), BatchRunningCaption(done, total)});
    }
    // Each of saved and failed is tried at zero and at five digits.
    for (auto [saved, failed] : {std::pair{12, 12}, {0, 99999}, {99999, 0}, {99999, 99999}}) {
        cases.push_back({"batch done " + std::to_string(saved) + "/" + std::to_string(failed),
                         BatchDoneCaption(saved, failed)});
    }
    return cases;
}

class StatusLabel : public ::testing::Test {
protected:
    HWND Label() { return window_.Control(control::kStatusLabel); }
    WindowUnderTest window_;
};

TEST_F(StatusLabel, EveryCaptionShowsWholeInTheLabelsBox) {
    for (const CaptionCase& c : EveryCaption()) {
        SCOPED_TRACE(c.name);
        window_.Services().SetLabelCaption(control::kStatusLabel, c.caption);
        // Confirms the label holds this caption before measuring, so the measurement never
        // describes the previous text.
        ASSERT_EQ(WindowTextOf(Label()), TextToWide(c.caption));
        const Measured m = Measure(Label());
        // For a person reading the log: extent against box width, font height (lfHeight is
        // negative for a character height, hence the minus), and "(own)" when lfWidth is 0, the
        // font's own width.
        std::printf("caption %-28s %3ld px wide of %ld, font %ld px high, %ld wide%s: %s\n", c.name.c_str(),
                    m.extent.cx, m.box.cx, -m.font.lfHeight, m.font.lfWidth, m.font.lfWidth ? "" : " (own)",
                    WideToUtf8(WindowTextOf(Label())).c_str());
        EXPECT_LE(m.extent.cx, m.box.cx) << "wider than the box";
        EXPECT_LE(m.inkHeight, m.box.cy) << "taller than the box";
        EXPECT_EQ(m.font.lfWeight, FW_BOLD);
        // The label's own font is 12 px high, as the next test checks, so 8 px is two thirds of
        // it.
        EXPECT_GE(-m.font.lfHeight, 8) << "shrunk past two thirds of its height";
        // The screen shows as much of it as it has ink: nothing cut at the box's edges.
        const int shown = Span(RedColumns(CaptureWindow(Label())));
        // Counts the columns of red pixels actually on screen; equal to the ink width measured
        // without clipping means no column of the text was cut at the box's edges.
        ASSERT_GT(shown, 0) << "no red text on the screen";
        EXPECT_EQ(shown, UnclippedInkWidth(Label()));
    }
    // Leaves the widest batch caption on the label for the screenshot written to the working
    // folder.
    window_.Services().SetLabelCaption(control::kStatusLabel, BatchDoneCaption(99999, 99999));
    EXPECT_TRUE(Screenshot(window_.Window().Handle(), L"screenshot-win32-status-longest.png"));
}

TEST_F(StatusLabel, CaptionsThatFitKeepTheLabelsOwnFont) {
    for (const Text& caption : {Text(texts::kBusyCaption), RunOutcomeCaption(Outcome(1, FailureCause::kNone))}) {
        window_.Services().SetLabelCaption(control::kStatusLabel, caption);
        const Measured m = Measure(Label());
        // -12 is a 12 px character height and lfWidth 0 leaves the width to the font, so a caption
        // that fits is neither shrunk nor narrowed.
        EXPECT_EQ(m.font.lfHeight, -12);
        EXPECT_EQ(m.font.lfWidth, 0);
    }
}

TEST_F(StatusLabel, NothingToShowNoHandAndAClickOpensNothing) {
    // A freshly made window has nothing behind its label: arrow cursor, and a click records
    // neither a message nor a report.
    EXPECT_FALSE(ShowsHandCursor(Label()));
    ClickLabel(Label());
    EXPECT_TRUE(window_.Dialogs().messages.empty());
    EXPECT_TRUE(window_.Dialogs().reports.empty());
}

TEST_F(StatusLabel, AClickOnAFailedRunOpensItsWholeReasonInAMessageBox) {
    ::SetWindowTextW(window_.Control(control::kPassCountBox), L"abc");
    window_.Click(control::kGenerateButton);
    EXPECT_EQ(WindowTextOf(Label()), L"处理次数无效");
    EXPECT_TRUE(ShowsHandCursor(Label()));
    std::wstring title, text;
    // With the real box the click enters a modal loop; the queued routine reads its title and
    // static texts, then posts IDOK to close it, without which ClickLabel would never return.
    window_.Dialogs().realMessageBoxes = true;
    WhenModalOpens(window_, [&title, &text](HWND box) {
        title = WindowTextOf(box);
        text = StaticTextsOf(box);
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    ClickLabel(Label());
    EXPECT_EQ(title, L"信息：");
    EXPECT_EQ(text, L"处理次数无效：请填写 1 或更大的整数。\r\n现在填写的是“abc”，没有发送任何请求。");
    // The recorded message equals what the real box showed, so the box showed the whole reason.
    ASSERT_EQ(window_.Dialogs().messages.size(), 1u);
    EXPECT_EQ(window_.Dialogs().messages[0].text, text);
}

TEST_F(StatusLabel, ABatchWithoutProblemsHasNoDetails) {
    // A batch of two files, both saved: no failure, so nothing to detail.
    const auto batch = BatchProgress::Start(window_.Services(), window_.State().Status(), 2, NativePath("C:\\out"));
    FileOutcome saved;
    saved.saved = true;
    batch->FileDone(NativePath("C:\\in\\a.txt"), saved);
    batch->FileDone(NativePath("C:\\in\\b.txt"), saved);
    // The caption comes through the message queue, so the test pumps until it appears rather than
    // reading it at once.
    ASSERT_TRUE(PumpUntil([&] { return WindowTextOf(Label()) == L"批量处理完成：成功 2，失败 0"; }));
    EXPECT_FALSE(ShowsHandCursor(Label()));
    ClickLabel(Label());
    EXPECT_TRUE(window_.Dialogs().reports.empty());
}

}  // namespace
}  // namespace seo::win32::testing
