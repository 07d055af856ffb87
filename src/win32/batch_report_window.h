#pragma once
// A batch's details: its summary, the files that failed with why and the files saved with
// replaced characters, each in a list that draws only the rows in sight (a batch may have
// thousands), and the buttons to upload the failed files again or to close. Modal over its owner;
// Esc and the frame's close button close it too.
#include <windows.h>

#include <string>
#include <vector>

namespace seo::win32 {

struct ReportRow {
    std::wstring file;
    std::wstring reason;
};

struct BatchReportView {
    std::wstring summary;
    std::vector<ReportRow> failed;
    std::vector<ReportRow> replaced;
};

// Its controls, for tests; the close button is IDCANCEL.
inline constexpr int kReportSummaryId = 101;
inline constexpr int kReportFailedHeadingId = 102;
inline constexpr int kReportFailedListId = 103;
inline constexpr int kReportReplacedHeadingId = 104;
inline constexpr int kReportReplacedListId = 105;
inline constexpr int kReportRetryButtonId = 106;
inline constexpr SIZE kReportClientSize{760, 520};

// True when the user asked for the failed files to be uploaded again. The retry button is
// greyed out when no file failed.
bool ShowBatchReportWindow(HWND owner, const BatchReportView& report);

}  // namespace seo::win32
