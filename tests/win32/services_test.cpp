// The window services on the real window: texts in and out through the code page, the dialogs
// through their seam, the two link buttons, the pumping wait and posting to the window.
#include <windows.h>
#include <commdlg.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "generation/control_names.h"
#include "generation/system_texts.h"
#include "win32/dialogs.h"
#include "win32/message_loop.h"
#include "win32/wide_text.h"
#include "window_fixture.h"

namespace seo::win32::testing {
namespace {

// Each test gets a freshly built window.
class WindowServicesOnWin32 : public ::testing::Test {
protected:
    WindowUnderTest window_;
};

TEST_F(WindowServicesOnWin32, EditTextsGoThroughTheCodePageAndKeepCrLf) {
    // 甲 LF 乙 CR LF 丙 CR: every break becomes CR LF in a multi-line box.
    window_.Services().SetEditText(control::kSourceBox, "\xBC\xD7\n\xD2\xD2\r\n\xB1\xFB\r");
    // The line feed alone, the CR LF pair and the trailing CR all come back as CR LF, so the box's
    // text ends with a break.
    EXPECT_EQ(window_.TextOf(control::kSourceBox), L"甲\r\n乙\r\n丙\r\n");
    // Reading back gives code page bytes, with every break now CR LF.
    EXPECT_EQ(window_.Services().GetEditText(control::kSourceBox), "\xBC\xD7\r\n\xD2\xD2\r\n\xB1\xFB\r\n");
    // A character code page 936 cannot hold comes back as "?".
    ::SetWindowTextW(window_.Control(control::kResultBox), L"a\u00C0b");
    // Set as wide text and read through the code page, the character that code page 936 cannot
    // hold becomes "?" while its neighbours are kept.
    EXPECT_EQ(window_.Services().GetEditText(control::kResultBox), "a?b");
    window_.Services().SetEditText(control::kPassCountBox, "12");
    EXPECT_EQ(window_.Services().GetEditText(control::kPassCountBox), "12");
    window_.Services().SetLabelCaption(control::kStatusLabel, "\x80");  // the euro sign
    EXPECT_EQ(window_.TextOf(control::kStatusLabel), L"\x20AC");
}

TEST_F(WindowServicesOnWin32, ImportButtonAsksForFilesFromTheProgramsFolder) {
    // Each queued answer is used up by one dialog; a dialog with no answer left behaves as
    // cancelled.
    window_.Dialogs().fileAnswers.push_back({L"C:\\文章\\一.txt", L"C:\\文章\\b.txt"});
    window_.Click(control::kImportFilesButton);
    ASSERT_EQ(window_.Dialogs().fileDialogs.size(), 1u);
    // Each dialog's title and starting folder are recorded, which lets the test check what was
    // asked without a real dialog.
    EXPECT_EQ(window_.Dialogs().fileDialogs[0].title, L"请输入欲打开的文件：");
    EXPECT_EQ(window_.Dialogs().fileDialogs[0].directory, ProgramDirectory());
    const auto files = window_.State().ImportedFiles();
    // The list is indexed from 1: a count of 2 means At(1) and At(2) are the two chosen paths.
    ASSERT_EQ(files->Count(), 2);
    EXPECT_EQ(files->At(1).Raw(), "C:\\\xE6\x96\x87\xE7\xAB\xA0\\\xE4\xB8\x80.txt");  // UTF-8 inside
    EXPECT_EQ(files->At(2).Raw(), "C:\\\xE6\x96\x87\xE7\xAB\xA0\\b.txt");
    window_.Click(control::kImportFilesButton);  // Cancel empties the list
    EXPECT_EQ(window_.State().ImportedFiles()->Count(), 0);
}

TEST_F(WindowServicesOnWin32, SaveFolderButtonShowsItsInstruction) {
    window_.Dialogs().folderAnswers.push_back(L"D:\\输出");
    window_.Click(control::kChooseSaveDirButton);
    ASSERT_EQ(window_.Dialogs().folderInstructions.size(), 1u);
    EXPECT_EQ(window_.Dialogs().folderInstructions[0], L"请选择路径");
    // The chosen folder is stored as the UTF-8 form of the wide path.
    EXPECT_EQ(window_.State().SaveDirectory().Raw(), "D:\\\xE8\xBE\x93\xE5\x87\xBA");
}

// The dialogs open where the user chose last, and the status line says what is chosen: how many
// files, then the folder's name with its full path in the tooltip.
TEST_F(WindowServicesOnWin32, ChosenFilesAndFolderShowOnTheLineAndTheDialogsOpenWhereTheyWereLeft) {
    std::vector<std::wstring> files;
    for (int index = 1; index <= 24; ++index) files.push_back(L"C:\\文章\\第" + std::to_wstring(index) + L"篇.txt");
    window_.Dialogs().fileAnswers.push_back(files);
    window_.Click(control::kImportFilesButton);
    EXPECT_EQ(window_.TextOf(control::kStatusLabel), L"已选择 24 个文件");
    // A file choice shows a count and leaves the tooltip empty; only a folder choice sets one.
    EXPECT_EQ(window_.Window().HintOf(control::kStatusLabel), L"");
    EXPECT_TRUE(Screenshot(window_.Window().Handle(), L"screenshot-win32-status-files-chosen.png"));
    // No answer is queued, so this dialog is cancelled.
    window_.Click(control::kImportFilesButton);  // cancelled: the list is empty, and the line says so
    EXPECT_EQ(window_.TextOf(control::kStatusLabel), L"已选择 0 个文件");
    window_.Click(control::kImportFilesButton);
    ASSERT_EQ(window_.Dialogs().fileDialogs.size(), 3u);
    EXPECT_EQ(window_.Dialogs().fileDialogs[0].directory, ProgramDirectory());
    // After the first choice the dialog starts in that file's folder, written with a trailing
    // backslash; the third dialog starts there too, so the cancel in between does not move the
    // start.
    EXPECT_EQ(window_.Dialogs().fileDialogs[1].directory, L"C:\\文章\\");
    EXPECT_EQ(window_.Dialogs().fileDialogs[2].directory, L"C:\\文章\\");

    const std::wstring folder = L"D:\\文章输出\\第二批改写结果";
    window_.Dialogs().folderAnswers.push_back(folder);
    window_.Click(control::kChooseSaveDirButton);
    // The line shows only the folder's last name, which fits the label, while the tooltip below
    // holds the full path.
    EXPECT_EQ(window_.TextOf(control::kStatusLabel), L"保存到：第二批改写结果");
    EXPECT_EQ(window_.Window().HintOf(control::kStatusLabel), folder);
    EXPECT_TRUE(Screenshot(window_.Window().Handle(), L"screenshot-win32-status-folder-chosen.png"));
    window_.Click(control::kChooseSaveDirButton);  // cancelled: no folder any more
    // A cancelled folder dialog clears the choice and with it the tooltip.
    EXPECT_EQ(window_.TextOf(control::kStatusLabel), L"未选择保存目录");
    EXPECT_EQ(window_.Window().HintOf(control::kStatusLabel), L"");
    window_.Dialogs().folderAnswers.push_back(folder);
    window_.Click(control::kChooseSaveDirButton);
    EXPECT_EQ(window_.Window().HintOf(control::kStatusLabel), folder);
    // The first folder dialog starts with no folder; the two later ones start at the chosen
    // folder, even though the cancel in between cleared the choice.
    EXPECT_EQ(window_.Dialogs().folderStarts, (std::vector<std::wstring>{L"", folder, folder}));
    // The next caption takes the tooltip away.
    window_.Services().SetLabelCaption(control::kStatusLabel, WideToText(L"批量处理中：0/24"));
    // Any new caption set through the services clears the tooltip that a folder choice left.
    EXPECT_EQ(window_.Window().HintOf(control::kStatusLabel), L"");
}

// The system's open dialog offers the text files first, then all files, and opens in the folder
// it is given.
TEST_F(WindowServicesOnWin32, OpenDialogOffersTextFilesFirst) {
    std::vector<std::wstring> filters;
    wchar_t folder[MAX_PATH] = {};
    // The real system dialog is opened here, not the recording one, so no queued answer takes
    // part.
    window_.Dialogs().fileAnswers.clear();
    WhenModalOpens(window_, [&](HWND dialog) {
        HWND types = ::GetDlgItem(dialog, 0x470);  // the file-type box of the system's dialog
        const auto count = static_cast<int>(::SendMessageW(types, CB_GETCOUNT, 0, 0));
        for (int index = 0; index < count; ++index) {
            // The buffer holds the item's length plus one for the terminating null; the resize
            // then drops that null using the length CB_GETLBTEXT returns.
            std::wstring item(static_cast<std::size_t>(::SendMessageW(types, CB_GETLBTEXTLEN, index, 0)) + 1, L'\0');
            item.resize(static_cast<std::size_t>(::SendMessageW(types, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(item.data()))));
            filters.push_back(item);
        }
        ::SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    // The handler posts IDCANCEL, so the dialog returns no files after the filters and folder are
    // read.
    const std::vector<std::wstring> chosen =
        SystemDialogs().ChooseFiles(window_.Window().Handle(), L"请输入欲打开的文件：", ProgramDirectory());
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(filters, (std::vector<std::wstring>{L"文本文件 (*.txt)", L"所有文件 (*.*)"}));
    EXPECT_EQ(std::wstring(folder), ProgramDirectory());
}

TEST_F(WindowServicesOnWin32, BatchWithoutFolderSaysSoInAMessageBox) {
    window_.Dialogs().fileAnswers.push_back({L"C:\\a.txt"});
    window_.Click(control::kImportFilesButton);
    // A batch with files but no save folder stops at a message and does not start.
    window_.Click(control::kBatchProcessButton);
    ASSERT_EQ(window_.Dialogs().messages.size(), 1u);
    EXPECT_EQ(window_.Dialogs().messages[0].title, L"信息：");
    EXPECT_EQ(window_.Dialogs().messages[0].text, L"保存目录不能为空");
}

TEST_F(WindowServicesOnWin32, LinkButtonsOpenTheSiteAndTheForum) {
    window_.Click(control::kVisitSiteButton);
    window_.Click(control::kMoreSoftwareButton);
    ASSERT_EQ(window_.Dialogs().openedAddresses.size(), 2u);
    EXPECT_EQ(window_.Dialogs().openedAddresses[0], L"http://127.0.0.1:8790/");
    EXPECT_EQ(window_.Dialogs().openedAddresses[1], L"https://127.0.0.1:8791/forum-78-1.html");
    // The link buttons only record the addresses they open; the boxes and status line stay empty.
    EXPECT_EQ(window_.TextOf(control::kSourceBox), L"");
    EXPECT_EQ(window_.TextOf(control::kStatusLabel), L"");
}

TEST_F(WindowServicesOnWin32, AGreyedOutButtonTakesNoClicks) {
    window_.Services().SetButtonEnabled(control::kGenerateButton, false);
    EXPECT_FALSE(::IsWindowEnabled(window_.Control(control::kGenerateButton)));
    ::SetWindowTextW(window_.Control(control::kPassCountBox), L"abc");
    // The pass count "abc" would fail at once if a run started, so an empty status line afterwards
    // shows the disabled button took no click.
    window_.Click(control::kGenerateButton);
    EXPECT_EQ(window_.TextOf(control::kStatusLabel), L"") << "the click started a run";
    window_.Services().SetButtonEnabled(control::kGenerateButton, true);
    window_.Click(control::kGenerateButton);
    // The same click on the re-enabled button now reaches the pass-count check.
    EXPECT_EQ(window_.TextOf(control::kStatusLabel), L"处理次数无效");
}

TEST_F(WindowServicesOnWin32, PostedRoutinesRunOnTheWindowThreadInOrder) {
    std::vector<int> ran;
    // Written by the started thread and read here, hence atomic. ran and ranOn are written only by
    // the posted routines, which the checks show run on the window thread.
    std::atomic<DWORD> posterThread{0};
    const DWORD windowThread = ::GetCurrentThreadId();
    std::vector<DWORD> ranOn;
    ASSERT_TRUE(window_.Services().StartThread([&] {
        posterThread = ::GetCurrentThreadId();
        for (int i = 0; i < 3; ++i) {
            // Each routine captures its own i by value, so the recorded order comes from the
            // posting order and not from a shared counter.
            window_.Services().PostToWindow(0, [&ran, &ranOn, i] {
                ran.push_back(i);
                ranOn.push_back(::GetCurrentThreadId());
            });
        }
    }));
    // The routines run only while messages are dispatched, so the test pumps until all three have
    // run.
    ASSERT_TRUE(PumpUntil([&] { return ran.size() == 3; }));
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    for (DWORD thread : ranOn) EXPECT_EQ(thread, windowThread);
    EXPECT_NE(posterThread.load(), windowThread);
}

TEST(PumpingWaitOnWin32, DispatchesDuringTheWait) {
    WindowUnderTest window;
    bool ran = false;
    window.Services().PostToWindow(0, [&ran] { ran = true; });
    // The routine posted before the wait runs during it, and the wait still reports success.
    EXPECT_TRUE(window.Services().PumpingWait(100));
    EXPECT_TRUE(ran);
    // A repaint asked for just before the wait is done during it.
    HWND status = window.Control(control::kStatusLabel);
    ::InvalidateRect(status, nullptr, TRUE);
    // The status label has a pending paint before the wait and none after it, so the wait also
    // handled the paint.
    EXPECT_TRUE(::GetUpdateRect(status, nullptr, FALSE));
    EXPECT_TRUE(window.Services().PumpingWait(100));
    EXPECT_FALSE(::GetUpdateRect(status, nullptr, FALSE));
}

TEST(PumpingWaitOnWin32, LeavesAQuitRequestForTheMainLoop) {
    WindowUnderTest window;
    bool ran = false;
    window.Services().PostToWindow(0, [&ran] {
        ran = true;
        ::PostQuitMessage(7);
    });
    // The routine posts a quit while the wait dispatches; the wait still returns true and leaves
    // the WM_QUIT in the queue for the main loop.
    EXPECT_TRUE(window.Services().PumpingWait(200));
    EXPECT_TRUE(ran);
    MSG quit{};
    ASSERT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    // The quit message carries the exit code given to PostQuitMessage.
    EXPECT_EQ(quit.wParam, 7u);
}

TEST(PumpingWaitOnWin32, NothingDueHandlesWhatIsPendingOnly) {
    WindowUnderTest window;
    int posted = 0;
    ::PostMessageW(window.Window().Handle(), WM_NULL, 0, 0);
    ::PostThreadMessageW(::GetCurrentThreadId(), WM_NULL, 0, 0);
    // One message is posted to the window and one to the thread. A zero amount and an omitted
    // amount must both still handle what is already queued.
    EXPECT_TRUE(window.Services().PumpingWait(0, 1));
    EXPECT_TRUE(window.Services().PumpingWait(std::nullopt, 1));  // amount omitted counts as 0
    MSG left{};
    while (::PeekMessageW(&left, nullptr, WM_NULL, WM_NULL, PM_REMOVE)) ++posted;
    EXPECT_EQ(posted, 0);
}

struct SelectionCase {
    const wchar_t* name;
    // Explicit lengths make the strings keep their embedded zeros and the final double zero; a
    // plain literal would stop at the first zero.
    std::wstring buffer;  // as the dialog fills it, zeros included
    std::vector<std::wstring> paths;
};

TEST(OpenDialogSelection, SplitsFolderAndNames) {
    const SelectionCase cases[] = {
        {L"one file", std::wstring(L"C:\\a\\x.txt\0\0", 12), {L"C:\\a\\x.txt"}},
        {L"several", std::wstring(L"C:\\a\0x.txt\0中.txt\0\0", 18), {L"C:\\a\\x.txt", L"C:\\a\\中.txt"}},
        {L"in a root folder", std::wstring(L"C:\\\0x.txt\0y.txt\0\0", 17), {L"C:\\x.txt", L"C:\\y.txt"}},
        {L"nothing", std::wstring(L"\0\0", 2), {}},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.name)));
        // Only the pointer is passed, so the function must find the end at the double zero. One
        // entry is taken as a whole path. Several entries are a folder, then names joined to it
        // with a backslash; a root folder already ends in one, and no second one is added.
        EXPECT_EQ(SplitMultipleSelection(c.buffer.c_str()), c.paths);
    }
}

}  // namespace
}  // namespace seo::win32::testing
