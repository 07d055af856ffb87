// The batch details window itself, driven as a user does: its lists read row by row, its
// buttons pressed, Esc and the frame's close button; and a batch of 10,000 files with 1,000
// failures opened from the status label.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "generation/batch_progress.h"
#include "generation/control_names.h"
#include "win32/batch_report_window.h"
#include "win32/dialogs.h"
#include "win32/wide_text.h"
#include "window_fixture.h"

namespace seo::win32::testing {
namespace {

// Copies one cell of a list-view row into a 1024-character buffer and trims it to the returned
// length; longer text is truncated.
std::wstring ItemText(HWND list, int row, int column) {
    std::wstring text(1024, L'\0');
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text.data();
    item.cchTextMax = static_cast<int>(text.size());
    const LRESULT length = ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Reads a column header into a 64-character buffer. If the message fails, the title stays empty.
std::wstring ColumnTitle(HWND list, int column) {
    wchar_t title[64] = {};
    LVCOLUMNW description{};
    description.mask = LVCF_TEXT;
    description.pszText = title;
    description.cchTextMax = 64;
    ::SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&description));
    return title;
}

using Rows = std::vector<std::vector<std::wstring>>;

// Unlike a set, the vector keeps row order, so the expectations below also check the order in
// which rows are listed.
Rows RowsOf(HWND list) {
    Rows rows;
    const int count = ListView_GetItemCount(list);
    for (int row = 0; row < count; ++row) rows.push_back({ItemText(list, row, 0), ItemText(list, row, 1)});
    return rows;
}

// Two failed files and one replaced file. The failed list is non-empty, so the retry button is
// expected to be enabled.
BatchReportView SampleReport() {
    return {L"批量处理完成：成功 3，失败 2",
            {{L"C:\\文章\\一.txt", L"服务返回错误：配额已用完"}, {L"C:\\文章\\two.txt", L"无法连接服务器"}},
            {{L"C:\\文章\\三.txt", L"有 2 个字符被替换为“?”"}}};
}

// What the window showed while it was open.
struct Seen {
    std::wstring title;
    std::wstring summary;
    std::wstring failedHeading;
    std::wstring replacedHeading;
    std::vector<std::wstring> columns;
    Rows failed;
    Rows replaced;
    std::wstring retryText;
    std::wstring closeText;
    bool retryEnabled = false;
    bool virtualLists = false;
    HWND owner = nullptr;
    bool ownerEnabled = true;
};

// All of this must be read inside the callback, while the window is still open, because its child
// handles are gone once it closes.
Seen Read(HWND report) {
    Seen seen;
    seen.title = WindowTextOf(report);
    seen.summary = WindowTextOf(::GetDlgItem(report, kReportSummaryId));
    seen.failedHeading = WindowTextOf(::GetDlgItem(report, kReportFailedHeadingId));
    seen.replacedHeading = WindowTextOf(::GetDlgItem(report, kReportReplacedHeadingId));
    HWND failed = ::GetDlgItem(report, kReportFailedListId);
    HWND replaced = ::GetDlgItem(report, kReportReplacedListId);
    seen.columns = {ColumnTitle(failed, 0), ColumnTitle(failed, 1), ColumnTitle(replaced, 0), ColumnTitle(replaced, 1)};
    seen.failed = RowsOf(failed);
    seen.replaced = RowsOf(replaced);
    HWND retry = ::GetDlgItem(report, kReportRetryButtonId);
    seen.retryText = WindowTextOf(retry);
    seen.closeText = WindowTextOf(::GetDlgItem(report, IDCANCEL));
    // Compared with FALSE to turn the BOOL into a bool.
    seen.retryEnabled = ::IsWindowEnabled(retry) != FALSE;
    // The lists hold no rows of their own: they ask for each as they draw it.
    seen.virtualLists = (::GetWindowLongPtrW(failed, GWL_STYLE) & LVS_OWNERDATA) &&
                        (::GetWindowLongPtrW(replaced, GWL_STYLE) & LVS_OWNERDATA);
    seen.owner = ::GetWindow(report, GW_OWNER);
    // False when the window has no owner, as well as when the owner is disabled.
    seen.ownerEnabled = seen.owner && ::IsWindowEnabled(seen.owner);
    return seen;
}

// BM_CLICK is sent, not posted, so the button has handled the click before Press returns.
void Press(HWND report, int button) { ::SendMessageW(::GetDlgItem(report, button), BM_CLICK, 0, 0); }

// Show registers the callback before calling ShowBatchReport, because that call returns only once
// the window closes. Its result is true only when the user asked for a retry.
class BatchReportWindow : public ::testing::Test {
protected:
    // Opens the real window over the main window; `act` reads and answers it.
    bool Show(const BatchReportView& report, std::function<void(HWND)> act) {
        WhenModalOpens(window_, std::move(act));
        return SystemDialogs().ShowBatchReport(window_.Window().Handle(), report);
    }

    WindowUnderTest window_;
};

TEST_F(BatchReportWindow, ListsTheFailedAndTheReplacedFilesWithWhy) {
    Seen seen;
    const bool retry = Show(SampleReport(), [&seen](HWND report) {
        seen = Read(report);
        EXPECT_TRUE(Screenshot(report, L"screenshot-win32-batch-report-sample.png"));
        Press(report, IDCANCEL);
    });
    // The window was closed with the close button, so no retry is reported.
    EXPECT_FALSE(retry);
    EXPECT_EQ(seen.title, L"批量处理详情");
    EXPECT_EQ(seen.summary, L"批量处理完成：成功 3，失败 2");
    EXPECT_EQ(seen.failedHeading, L"失败的文件");
    EXPECT_EQ(seen.replacedHeading, L"有字符被替换为“?”的文件（已保存）");
    EXPECT_EQ(seen.columns, (std::vector<std::wstring>{L"文件", L"原因", L"文件", L"原因"}));
    EXPECT_EQ(seen.failed, (Rows{{L"C:\\文章\\一.txt", L"服务返回错误：配额已用完"}, {L"C:\\文章\\two.txt", L"无法连接服务器"}}));
    EXPECT_EQ(seen.replaced, (Rows{{L"C:\\文章\\三.txt", L"有 2 个字符被替换为“?”"}}));
    EXPECT_EQ(seen.retryText, L"重新上传失败的文件");
    EXPECT_EQ(seen.closeText, L"关闭");
    EXPECT_TRUE(seen.retryEnabled);
    EXPECT_TRUE(seen.virtualLists);
    EXPECT_EQ(seen.owner, window_.Window().Handle()) << "owned by the main window";
    EXPECT_FALSE(seen.ownerEnabled) << "modal: the main window takes no input meanwhile";
    // Checked after Show returns: the main window takes input again, and no owned window is left
    // behind.
    EXPECT_TRUE(::IsWindowEnabled(window_.Window().Handle()));
    EXPECT_EQ(OwnedWindow(window_.Window().Handle()), nullptr) << "the window is gone";
}

// One way of answering the window, with the result Show is expected to return.
struct AnswerCase {
    const char* name;
    std::function<void(HWND report)> answer;
    bool retry;
};

// Of the four ways of ending the window, only the retry button makes Show return true.
TEST_F(BatchReportWindow, RetryAsksForTheUploadEverythingElseCloses) {
    const AnswerCase cases[] = {
        {"the retry button", [](HWND report) { Press(report, kReportRetryButtonId); }, true},
        {"the close button", [](HWND report) { Press(report, IDCANCEL); }, false},
        {"Esc in the list",
         [](HWND report) {
             // The keys are posted to the focused list, not sent, so they arrive through the
             // window's message loop as typed keys do. Bit 30 (previous state) and bit 31
             // (transition) mark the second message as a release.
             HWND list = ::GetDlgItem(report, kReportFailedListId);
             ::SetFocus(list);
             ::PostMessageW(list, WM_KEYDOWN, VK_ESCAPE, 1);
             ::PostMessageW(list, WM_KEYUP, VK_ESCAPE, 1 | (1u << 30) | (1u << 31));
         },
         false},
        {"the frame's close button", [](HWND report) { ::PostMessageW(report, WM_SYSCOMMAND, SC_CLOSE, 0); }, false},
    };
    // All cases reuse one fixture window, so each Show must leave the main window enabled for the
    // next.
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Show(SampleReport(), c.answer), c.retry);
        EXPECT_TRUE(::IsWindowEnabled(window_.Window().Handle()));
    }
}

// Clearing the failed list disables retry, even though the replaced list still has a row.
TEST_F(BatchReportWindow, NothingFailedLeavesTheRetryButtonGreyed) {
    BatchReportView report = SampleReport();
    report.failed.clear();
    Seen seen;
    const bool retry = Show(report, [&seen](HWND shown) {
        seen = Read(shown);
        Press(shown, kReportRetryButtonId);  // greyed: nothing happens
        Press(shown, IDCANCEL);
    });
    EXPECT_FALSE(retry);
    EXPECT_FALSE(seen.retryEnabled);
    EXPECT_TRUE(seen.failed.empty());
    EXPECT_EQ(seen.replaced.size(), 1u);
}

// Every tenth file (i % 10 == 9) fails, so 10,000 files give 9,000 saved and 1,000 failed, the
// last failed one being f9999.
TEST_F(BatchReportWindow, TenThousandFilesWithAThousandFailuresOpenFromTheLabelAndScrollToTheLast) {
    constexpr int kFiles = 10'000;
    const std::wstring reason = L"服务返回错误：请求过于频繁";
    // The batch is fed through BatchProgress directly: each FileDone records one file, and the
    // summary appears once all kFiles have been reported.
    const std::shared_ptr<BatchProgress> batch =
        BatchProgress::Start(window_.Services(), window_.State().Status(), kFiles, NativePath("C:\\out"));
    for (int i = 0; i < kFiles; ++i) {
        FileOutcome outcome;
        outcome.saved = i % 10 != 9;
        if (!outcome.saved) {
            outcome.cause = FailureCause::kServiceMessage;
            outcome.reason = WideToText(reason);
        }
        batch->FileDone(NativePath("C:\\in\\f" + std::to_string(i) + ".txt"), outcome);
    }
    HWND label = window_.Control(control::kStatusLabel);
    ASSERT_TRUE(PumpUntil([&] { return WindowTextOf(label) == L"批量处理完成：成功 9000，失败 1000"; }))
        << WideToUtf8(WindowTextOf(label));
    EXPECT_TRUE(ShowsHandCursor(label));

    // Filled inside the callback, while the window is open, and checked after it closes.
    struct {
        int rows = 0;
        bool virtualList = false;
        int topBefore = -1;
        int topAfter = -1;
        bool lastInSight = false;
        std::wstring lastFile;
        std::wstring lastReason;
        int replacedRows = -1;
    } seen;
    window_.Dialogs().realReportWindow = true;
    WhenModalOpens(window_, [&seen](HWND report) {
        HWND list = ::GetDlgItem(report, kReportFailedListId);
        seen.virtualList = (::GetWindowLongPtrW(list, GWL_STYLE) & LVS_OWNERDATA) != 0;
        seen.rows = ListView_GetItemCount(list);
        seen.topBefore = ListView_GetTopIndex(list);
        // The FALSE asks for the row to be fully visible, not partly. UpdateWindow then repaints,
        // so the list has fetched and drawn the rows now in view before they are measured.
        ListView_EnsureVisible(list, seen.rows - 1, FALSE);
        ::UpdateWindow(list);
        seen.topAfter = ListView_GetTopIndex(list);
        RECT item{}, client{};
        ListView_GetItemRect(list, seen.rows - 1, &item, LVIR_BOUNDS);
        ::GetClientRect(list, &client);
        // The last row counts as in sight only if its whole rectangle lies inside the list's
        // client area.
        seen.lastInSight = item.top >= client.top && item.bottom <= client.bottom;
        seen.lastFile = ItemText(list, seen.rows - 1, 0);
        seen.lastReason = ItemText(list, seen.rows - 1, 1);
        seen.replacedRows = ListView_GetItemCount(::GetDlgItem(report, kReportReplacedListId));
        EXPECT_TRUE(Screenshot(report, L"screenshot-win32-batch-report-10000.png"));
        Press(report, IDCANCEL);
    });
    ClickLabel(label);
    // The status click opened the details window exactly once.
    ASSERT_EQ(window_.Dialogs().reports.size(), 1u) << "the click opened no details";
    EXPECT_TRUE(seen.virtualList);
    EXPECT_EQ(seen.rows, 1000);
    EXPECT_EQ(seen.topBefore, 0);
    // With 1,000 rows, a top index above 900 means the list scrolled close to its end.
    EXPECT_GT(seen.topAfter, 900) << "scrolled to the end";
    EXPECT_TRUE(seen.lastInSight);
    EXPECT_EQ(seen.lastFile, L"C:\\in\\f9999.txt");
    EXPECT_EQ(seen.lastReason, reason);
    EXPECT_EQ(seen.replacedRows, 0);
    // The summary recorded for the report matches the label's text.
    EXPECT_EQ(window_.Dialogs().reports[0].summary, L"批量处理完成：成功 9000，失败 1000");
    // Closed, not retried: no batch of the failed files started.
    EXPECT_EQ(window_.State().Status().NewestBatch(), batch);
}

}  // namespace
}  // namespace seo::win32::testing
