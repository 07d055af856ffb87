/*
 * Shows a batch report as a modal dialog built from an in-memory template that has no items.
 * ShowBatchReportWindow works out a scale from the owner's monitor and makes two fonts. It passes
 * a stack ReportState through DialogBoxIndirectParamW, and WM_INITDIALOG stores that pointer in
 * DWLP_USER, centres the frame and creates every control in scaled pixels. Both lists are virtual:
 * they hold only a row count and ask for text through LVN_GETDISPINFOW, which FillRow answers from
 * the report the state points to. The fonts are deleted only after the dialog has returned.
 */
#include "win32/batch_report_window.h"

#include <commctrl.h>

#include <algorithm>

#include "generation/batch_report.h"
#include "win32/monitor_dpi.h"
#include "win32/wide_text.h"
#include "win32/window_fonts.h"
#include "window/window_scale.h"

namespace seo::win32 {
namespace {

// These lengths and all the positions in MakeControls are in unscaled layout units on a 760 by 520
// client, and ReportState converts them to pixels.
constexpr int kMargin = 12;
constexpr int kTextPixels = 12;
constexpr int kSummaryPixels = 14;
constexpr int kFileColumnWidth = 460;

constexpr DWORD kReportStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

struct ReportState {
    const BatchReportView* report = nullptr;
    HFONT text = nullptr;
    HFONT bold = nullptr;
    double scale = 1.0;  // the main window's, the layout's pixels on this monitor

    int Scaled(int length) const { return window::Scaled(length, scale); }
    // The rectangle is scaled as a whole and then turned into the edge form that CreateWindowExW's
    // callers here expect.
    RECT At(int left, int top, int width, int height) const {
        const window::Rect r = window::Scaled(window::Rect{left, top, width, height}, scale);
        return RECT{r.left, r.top, r.Right(), r.Bottom()};
    }
};

std::wstring Words(const char8_t* utf8) { return Utf8ToWide(reinterpret_cast<const char*>(utf8)); }

// An empty template: the controls are made in pixels once the window exists.
struct alignas(4) EmptyDialogTemplate {
    DLGTEMPLATE header;
    WORD menu = 0;
    WORD windowClass = 0;
    WORD title = 0;
};

HWND MakeControl(HWND dialog, DWORD exStyle, const wchar_t* windowClass, const std::wstring& text, DWORD style,
                 RECT place, int id, HFONT font) {
    // For a child window the HMENU argument carries the control ID, which is how GetDlgItem and
    // the notifications identify the control.
    HWND control = ::CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, place.left,
                                     place.top, place.right - place.left, place.bottom - place.top, dialog,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr),
                                     nullptr);
    // The font is set without a redraw, because the control has not been painted yet.
    if (control) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

// A list of files and reasons that asks for each row's text only when it is drawn.
void MakeRowList(HWND dialog, int id, RECT place, std::size_t rows, const ReportState& state) {
    HWND list = MakeControl(dialog, WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                            WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, place, id, state.text);
    if (!list) return;
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_LABELTIP);
    RECT client{};
    ::GetClientRect(list, &client);
    const int fileWidth = state.Scaled(kFileColumnWidth);
    // The reason column takes what the file column and a vertical scroll bar leave of the client
    // width, but never less than 80 scaled units.
    const int reasonWidth = client.right - fileWidth - ::GetSystemMetrics(SM_CXVSCROLL);
    const std::wstring titles[] = {Words(report_texts::kFileColumn), Words(report_texts::kReasonColumn)};
    const int widths[] = {fileWidth, std::max(state.Scaled(80), reasonWidth)};
    for (int column = 0; column < 2; ++column) {
        LVCOLUMNW description{};
        description.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        description.pszText = const_cast<wchar_t*>(titles[column].c_str());
        description.cx = widths[column];
        description.iSubItem = column;
        ::SendMessageW(list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&description));
    }
    // LVS_OWNERDATA keeps only this count. The row text comes from FillRow each time a row is
    // drawn, so even thousands of rows cost no per-row storage.
    ListView_SetItemCountEx(list, static_cast<int>(rows), LVSICF_NOINVALIDATEALL);
}

void CentreOver(HWND dialog, HWND owner, const ReportState& state) {
    // The client size is grown by the frame of the dialog's actual styles, so the client area ends
    // up exactly the scaled layout size.
    RECT outer{0, 0, state.Scaled(kReportClientSize.cx), state.Scaled(kReportClientSize.cy)};
    ::AdjustWindowRectEx(&outer, static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    RECT over{};
    // Without an owner, or if its rectangle cannot be read, the dialog is centred on the work area
    // instead.
    if (!owner || !::GetWindowRect(owner, &over)) ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &over, 0);
    RECT area{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // The upper bound is never below the lower one, which std::clamp requires. A dialog wider than
    // the work area is pinned to its left edge.
    const int left = std::clamp<int>((over.left + over.right - width) / 2, area.left, std::max(area.left, area.right - width));
    const int top = std::clamp<int>((over.top + over.bottom - height) / 2, area.top, std::max(area.top, area.bottom - height));
    ::SetWindowPos(dialog, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MakeControls(HWND dialog, const ReportState& state) {
    const BatchReportView& report = *state.report;
    // This is 736 units of content width. The retry button starts at 760 - 12 - 96 - 10 - 180 =
    // 462, and the buttons' top is 520 - 12 - 30 = 478.
    const int width = kReportClientSize.cx - 2 * kMargin;
    MakeControl(dialog, 0, WC_STATICW, report.summary, SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE,
                state.At(kMargin, 8, width, 26), kReportSummaryId, state.bold);
    MakeControl(dialog, 0, WC_STATICW, Words(report_texts::kFailedHeading), SS_LEFT | SS_NOPREFIX,
                state.At(kMargin, 40, width, 20), kReportFailedHeadingId, state.text);
    MakeRowList(dialog, kReportFailedListId, state.At(kMargin, 62, width, 250), report.failed.size(), state);
    MakeControl(dialog, 0, WC_STATICW, Words(report_texts::kReplacedHeading), SS_LEFT | SS_NOPREFIX,
                state.At(kMargin, 322, width, 20), kReportReplacedHeadingId, state.text);
    MakeRowList(dialog, kReportReplacedListId, state.At(kMargin, 344, width, 120), report.replaced.size(), state);
    const int buttonsTop = kReportClientSize.cy - kMargin - 30;
    HWND retry = MakeControl(dialog, 0, WC_BUTTONW, Words(report_texts::kRetryButton), WS_TABSTOP | BS_PUSHBUTTON,
                             state.At(kReportClientSize.cx - kMargin - 96 - 10 - 180, buttonsTop, 180, 30),
                             kReportRetryButtonId, state.text);
    MakeControl(dialog, 0, WC_BUTTONW, Words(report_texts::kCloseButton), WS_TABSTOP | BS_DEFPUSHBUTTON,
                state.At(kReportClientSize.cx - kMargin - 96, buttonsTop, 96, 30), IDCANCEL, state.text);
    // Nothing failed: only the replaced characters are to be seen.
    if (report.failed.empty()) ::EnableWindow(retry, FALSE);
    ::SendMessageW(dialog, DM_SETDEFID, IDCANCEL, 0);
}

void FillRow(const BatchReportView& report, NMLVDISPINFOW& info) {
    if (!(info.item.mask & LVIF_TEXT) || !info.item.pszText || info.item.cchTextMax <= 0) return;
    // Any notification that does not come from the failed list is answered from the replaced rows.
    const std::vector<ReportRow>& rows = info.hdr.idFrom == kReportFailedListId ? report.failed : report.replaced;
    const auto row = static_cast<std::size_t>(info.item.iItem);
    if (info.item.iItem < 0 || row >= rows.size()) {
        info.item.pszText[0] = L'\0';
        return;
    }
    // lstrcpynW copies at most cchTextMax - 1 characters and always terminates, so long paths are
    // cut to the list's buffer.
    const std::wstring& text = info.item.iSubItem == 0 ? rows[row].file : rows[row].reason;
    ::lstrcpynW(info.item.pszText, text.c_str(), info.item.cchTextMax);
}

INT_PTR CALLBACK ReportProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            // The state pointer stays valid while the dialog runs, because it lives in
            // ShowBatchReportWindow's frame until DialogBoxIndirectParamW returns.
            auto* state = reinterpret_cast<ReportState*>(lParam);
            ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            ::SetWindowTextW(dialog, Words(report_texts::kTitle).c_str());
            CentreOver(dialog, ::GetWindow(dialog, GW_OWNER), *state);
            MakeControls(dialog, *state);
            // The failed files first, so the arrow keys go through them at once.
            ::SetFocus(::GetDlgItem(dialog, state->report->failed.empty() ? IDCANCEL : kReportFailedListId));
            // Returning FALSE keeps the dialog manager from moving the focus that was just set.
            return FALSE;
        }
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            // Notifications may arrive before WM_INITDIALOG has stored the pointer, and until then
            // they are left unhandled.
            auto* state = reinterpret_cast<ReportState*>(::GetWindowLongPtrW(dialog, DWLP_USER));
            if (state && header->code == LVN_GETDISPINFOW) {
                FillRow(*state->report, *reinterpret_cast<NMLVDISPINFOW*>(lParam));
                return TRUE;
            }
            return FALSE;
        }
        case WM_COMMAND:
            // IDCANCEL also arrives for Esc and the frame's close button, and all of them end with
            // 0.
            if (LOWORD(wParam) == IDCANCEL) {
                ::EndDialog(dialog, 0);
                return TRUE;
            }
            // Only a click on an enabled retry button ends with 1, the one answer that reads as
            // true.
            if (LOWORD(wParam) == kReportRetryButtonId && HIWORD(wParam) == BN_CLICKED &&
                ::IsWindowEnabled(reinterpret_cast<HWND>(lParam))) {
                ::EndDialog(dialog, 1);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

bool ShowBatchReportWindow(HWND owner, const BatchReportView& report) {
    // Registers the list view and standard control classes that MakeControls creates by name.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    EmptyDialogTemplate dialog{};
    dialog.header.style = kReportStyle;
    ReportState state;
    state.report = &report;
    // At the scale of the monitor the main window is on, as large as fits its work area.
    const HMONITOR monitor = ::MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY);
    // The owner's own DPI is preferred. Without an owner, MonitorFromWindow falls back to the
    // primary monitor.
    const int dpi = owner ? DpiOfWindow(owner) : DpiOfMonitor(monitor);
    const RECT area = WorkAreaOf(monitor);
    state.scale = window::WindowScale({kReportClientSize.cx, kReportClientSize.cy}, FrameSize(kReportStyle, 0, dpi),
                                      dpi, {area.right - area.left, area.bottom - area.top});
    state.text = CreateWindowFont(state.Scaled(kTextPixels), FW_NORMAL);
    state.bold = CreateWindowFont(state.Scaled(kSummaryPixels), FW_BOLD);
    const INT_PTR answer = ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), &dialog.header, owner,
                                                     &ReportProcedure, reinterpret_cast<LPARAM>(&state));
    ::DeleteObject(state.text);
    ::DeleteObject(state.bold);
    // A failed dialog returns -1, which also reads as false.
    return answer == 1;
}

}  // namespace seo::win32
