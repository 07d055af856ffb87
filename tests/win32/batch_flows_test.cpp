// A batch in the real window against a service that refuses some files: the summary, the
// failed files listed with the service's reason in the details window, the files saved with
// replaced characters, and the retry button uploading exactly the failed files again.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "generation/control_names.h"
#include "support/capture_server.h"
#include "win32/batch_report_window.h"
#include "win32/wide_text.h"
#include "caption_fit.h"
#include "flow_helpers.h"
#include "window_capture.h"
#include "window_fixture.h"

namespace seo::win32::testing {
namespace {

// Returns the text between the first filename=" in a multipart request and the next quote, or an
// empty string when there is no such marker. If no closing quote follows, end is npos, and substr
// takes everything after the marker.
std::string UploadedName(const std::string& request) {
    const std::string marker = "filename=\"";
    const std::size_t start = request.find(marker);
    if (start == std::string::npos) return {};
    const std::size_t end = request.find('"', start + marker.size());
    return request.substr(start + marker.size(), end - start - marker.size());
}

// Answers by the uploaded file's name: "bad-…" is refused the first time with a message of the
// service's own, "odd…" gets a text with a character code page 936 lacks, the rest their text.
class ServiceByFileName {
public:
    // Attempts are counted per file name under the mutex, since requests may arrive concurrently.
    // A "bad-" file is refused only on attempt 1, so a retry of the same name gets 200: bad-1.txt
    // is answered 403, then 200.
    std::string Answer(const std::string& request) {
        const std::string name = UploadedName(request);
        int attempt = 0;
        {
            std::lock_guard lock(mutex_);
            attempt = ++attempts_[name];
        }
        // rfind with position 0 can only match at the start, so this is a starts-with test.
        if (name.rfind("bad-", 0) == 0 && attempt == 1) {
            return test::HttpAnswer("403 Forbidden", {"Content-Type: application/json"},
                                    R"({"error":"forbidden","message":"上传过于频繁"})");
        }
        // Only names starting with "odd" get the escaped character inserted. The saved file later
        // shows it as a single "?".
        const std::string text = name.rfind("odd", 0) == 0 ? "改写 \xC3\x80 " + name : "改写 " + name;
        return test::HttpAnswer("200 OK", {"Content-Type: application/json"},
                                R"({"str":")" + text + R"(","ck":"原创度 90%"})");
    }

private:
    std::mutex mutex_;
    // Maps each uploaded name to the number of requests seen for it; guarded by mutex_.
    std::map<std::string, int> attempts_;
};

using Rows = std::set<std::pair<std::wstring, std::wstring>>;

// Reads both columns of every list-view row into a set, so the comparison ignores row order, and
// identical rows would collapse into one. Cells are capped at 1024 characters, and each is trimmed
// to the length that LVM_GETITEMTEXTW returns.
Rows RowsOf(HWND list) {
    Rows rows;
    for (int row = 0; row < ListView_GetItemCount(list); ++row) {
        std::wstring cells[2];
        for (int column = 0; column < 2; ++column) {
            cells[column].assign(1024, L'\0');
            LVITEMW item{};
            item.iSubItem = column;
            item.pszText = cells[column].data();
            item.cchTextMax = 1024;
            cells[column].resize(static_cast<std::size_t>(
                ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item))));
        }
        rows.insert({cells[0], cells[1]});
    }
    return rows;
}

TEST(WindowBatchFailures, FailedFilesAreListedWithWhyAndTheRetryUploadsExactlyThem) {
    ServiceByFileName answers;
    test::CaptureServer server([&answers](const std::string& request, int) { return answers.Answer(request); });
    WindowUnderTest w(TestSettings(server.Address()));
    HWND status = w.Control(control::kStatusLabel);
    TemporaryFolder in, out;
    // ok-1, ok-2 and odd succeed on the first upload, and bad-1 and bad-2 are refused once. This
    // gives "成功 3，失败 2".
    const std::wstring names[] = {L"ok-1.txt", L"ok-2.txt", L"odd.txt", L"bad-1.txt", L"bad-2.txt"};
    std::vector<std::wstring> chosen;
    for (const std::wstring& name : names) {
        // Each file's text is a fixed UTF-8 prefix followed by its own name.
        WriteBytes(in.File(name), "\xE6\x96\x87\xE7\xAB\xA0 " + WideToUtf8(name));
        chosen.push_back(in.File(name));
    }
    // The answers are queued before the clicks, because the import and save-folder buttons each
    // take the next queued answer. Import and folder must both be set before the batch button is
    // pressed.
    w.Dialogs().fileAnswers.push_back(chosen);
    w.Dialogs().folderAnswers.push_back(out.Path());
    w.Click(control::kImportFilesButton);
    w.Click(control::kChooseSaveDirButton);
    w.Click(control::kBatchProcessButton);
    ASSERT_TRUE(PumpUntil([&] { return WindowTextOf(status) == L"批量处理完成：成功 3，失败 2"; }))
        << WideToUtf8(WindowTextOf(status));
    // One request per file: a refused file is not uploaded again until the retry.
    EXPECT_EQ(server.Requests().size(), 5u);
    EXPECT_TRUE(Screenshot(w.Window().Handle(), L"screenshot-win32-status-batch-failed.png"));
    // The hand cursor on the status label marks it as clickable for details.
    EXPECT_TRUE(ShowsHandCursor(status));

    Rows failed, replaced;
    std::wstring summary;
    // Makes the label click open the actual details window, which the callback below reads and
    // answers.
    w.Dialogs().realReportWindow = true;
    // Everything is read before retry is pressed, because pressing it closes the window and starts
    // a new batch.
    WhenModalOpens(w, [&](HWND report) {
        summary = WindowTextOf(::GetDlgItem(report, kReportSummaryId));
        failed = RowsOf(::GetDlgItem(report, kReportFailedListId));
        replaced = RowsOf(::GetDlgItem(report, kReportReplacedListId));
        EXPECT_TRUE(Screenshot(report, L"screenshot-win32-batch-report.png"));
        ::SendMessageW(::GetDlgItem(report, kReportRetryButtonId), BM_CLICK, 0, 0);
    });
    ClickLabel(status);
    EXPECT_EQ(summary, L"批量处理完成：成功 3，失败 2");
    EXPECT_EQ(failed, (Rows{{in.File(L"bad-1.txt"), L"服务返回错误：上传过于频繁"},
                            {in.File(L"bad-2.txt"), L"服务返回错误：上传过于频繁"}}));
    // odd.txt was saved, yet it is listed because one character was replaced.
    EXPECT_EQ(replaced, (Rows{{in.File(L"odd.txt"), L"有 1 个字符被替换为“?”"}}));

    // The retry is a batch of its own: its summary counts its own files.
    ASSERT_TRUE(PumpUntil([&] { return WindowTextOf(status) == L"批量处理完成：成功 2，失败 0"; }))
        << WideToUtf8(WindowTextOf(status));
    // Requests 5 and 6 belong to the retry. They are compared as a set because the two uploads may
    // arrive in either order, and both are second attempts, so both succeed.
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 7u);
    EXPECT_EQ((std::set<std::string>{UploadedName(requests[5]), UploadedName(requests[6])}),
              (std::set<std::string>{"bad-1.txt", "bad-2.txt"}));
    // Five outputs: the three from the first batch plus the two saved by the retry.
    EXPECT_EQ(out.Names().size(), 5u);
    const Bytes saved = ReadBytes(out.File(L"bad-2.txt"));
    // Compared in the encoding WideToText produces, which is the form the saved files are expected
    // to take.
    EXPECT_EQ(std::string(saved.begin(), saved.end()), WideToText(L"改写 bad-2.txt"));
    const Bytes odd = ReadBytes(out.File(L"odd.txt"));
    // The escaped character from the service's answer is saved as "?".
    EXPECT_EQ(std::string(odd.begin(), odd.end()), WideToText(L"改写 ? odd.txt"));
    // The retry left no failures, so the label no longer offers details.
    EXPECT_FALSE(ShowsHandCursor(status)) << "the retry left nothing to show";
    EXPECT_TRUE(Screenshot(w.Window().Handle(), L"screenshot-win32-status-batch-retried.png"));
}

// Two-digit counts on both sides: the summary shows whole, in the font the label draws it with
// and on the screen.
TEST(WindowBatchFailures, SummaryOfTwentyFourFilesWithTwelveFailuresShowsWhole) {
    // No retry in this test: twelve "bad-" files are each refused once, and the count on each side
    // is two digits.
    ServiceByFileName answers;
    test::CaptureServer server([&answers](const std::string& request, int) { return answers.Answer(request); });
    WindowUnderTest w(TestSettings(server.Address()));
    HWND status = w.Control(control::kStatusLabel);
    TemporaryFolder in, out;
    std::vector<std::wstring> chosen;
    for (int index = 1; index <= 24; ++index) {
        // Odd indices give "ok-" names and even ones "bad-", so 24 files split 12 to 12.
        const std::wstring name = (index % 2 ? L"ok-" : L"bad-") + std::to_wstring(index) + L".txt";
        WriteBytes(in.File(name), WideToUtf8(name));
        chosen.push_back(in.File(name));
    }
    w.Dialogs().fileAnswers.push_back(chosen);
    w.Dialogs().folderAnswers.push_back(out.Path());
    w.Click(control::kImportFilesButton);
    w.Click(control::kChooseSaveDirButton);
    w.Click(control::kBatchProcessButton);
    ASSERT_TRUE(PumpUntil([&] { return WindowTextOf(status) == L"批量处理完成：成功 12，失败 12"; }))
        << WideToUtf8(WindowTextOf(status));
    // Measure compares the text's extent and ink height with the label's box.
    const Measured m = Measure(status);
    EXPECT_LE(m.extent.cx, m.box.cx) << "wider than the box";
    EXPECT_LE(m.inkHeight, m.box.cy) << "taller than the box";
    // RedColumns finds the columns of red pixels in a capture of the label. Their span must equal
    // the full ink width, or the text was cut at an edge.
    const int shown = Span(RedColumns(CaptureWindow(status)));
    ASSERT_GT(shown, 0) << "no red text on the screen";
    EXPECT_EQ(shown, UnclippedInkWidth(status)) << "cut at the box's edges";
    EXPECT_TRUE(Screenshot(w.Window().Handle(), L"screenshot-win32-status-batch-24-files.png"));
}

}  // namespace
}  // namespace seo::win32::testing
