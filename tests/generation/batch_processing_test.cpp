/*
 * Tests cover the batch flow: importing files through the fake file dialog, choosing a save folder
 * and clicking the batch button. Each file is uploaded as a multipart form by its own worker, and
 * the answer's str is saved under the same name in the chosen folder. The BatchThreads fixture
 * owns input and output folders, the process state and a fake window, and RunBatch queues the
 * dialog answers before the three clicks. Server callbacks echo uploads, fail chosen files, or
 * hold answers behind a Gate so tests can act while workers wait. The cases cover threads, memory
 * budgets, folder changes, overwrite guards, progress captions, failure reports with retry, and
 * exchange limits.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <set>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "generation/batch_processing.h"
#include "generation/batch_progress.h"
#include "generation/selection_captions.h"
#include "encoding/code_page.h"
#include "generation/control_names.h"
#include "generation/status_details.h"
#include "generation/system_texts.h"
#include "support/capture_server.h"
#include "support/fake_window_services.h"
#include "support/held_file.h"
#include "support/flow_test_support.h"
#include "support/test_threads.h"

namespace seo {
namespace {

using testing::FakeWindowServices;
using testing::TemporaryFolder;

// Answers every upload with str "R:" followed by the uploaded bytes.
std::string EchoAnswer(const std::string& request, int) {
    // The saved content shows which file's bytes reached which output: "alpha" is saved as
    // "R:alpha".
    return testing::JsonAnswer("R:" + testing::UploadedFileBytes(testing::RequestBody(request)), "");
}

// Holds answers back until the test opens it.
class Gate {
public:
    // open_ is set under the lock, so a waiter cannot miss it between its check and its wait.
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        // notify_all releases every handler blocked in Wait at once.
        changed_.notify_all();
    }
    // Once opened, the gate stays open, so later Waits return at once.
    void Wait() {
        std::unique_lock lock(mutex_);
        // The predicate covers spurious wakeups and an Open that came before the Wait.
        changed_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

class BatchThreads : public ::testing::Test {
protected:
    // Imports the named files of `in`, chooses `folder` and presses the batch button.
    void RunBatch(const std::vector<std::string>& names, const std::string& folder, test::CaptureServer& server) {
        std::vector<NativePath> paths;
        for (const auto& name : names) paths.push_back(in.NativeFile(name));
        window.fileDialogAnswers.push_back(paths);
        window.folderDialogAnswers.push_back(NativePath(folder));
        OnImportFilesClicked(window, state);
        OnChooseSaveDirClicked(window, state);
        OnBatchProcessClicked(window, state, server.Url("/api.php"));
    }

    // Runs the window's turns until the status label reads `caption`.
    void RunWindowUntilStatusIs(const Text& caption) {
        while (window.TextOf(control::kStatusLabel) != caption) window.WaitAndRunPosted();
    }
    // Status returns the status label's current caption.
    Text Status() { return window.TextOf(control::kStatusLabel); }

    // Temporary folders for the articles and for the output.
    TemporaryFolder in, out;
    ProcessState state;
    FakeWindowServices window;  // last: its destructor waits for the workers
};

// Answers no text for a file that reads "fail", holds back files that start with "held" until
// the gate opens, and echoes the rest.
class MixedService {
public:
    std::string Answer(const std::string& request, int number) {
        const std::string bytes = testing::UploadedFileBytes(testing::RequestBody(request));
        // An answer with an empty str makes the file fail.
        if (bytes == "fail") return testing::JsonAnswer("", "");
        // rfind at position 0 is a prefix test: any file starting with "held" waits for the gate.
        if (bytes.rfind("held", 0) == 0) gate.Wait();
        return EchoAnswer(request, number);
    }
    Gate gate;
};

TEST_F(BatchThreads, EveryFileIsUploadedByItsOwnWorkerAndSavedUnderItsName) {
    in.Write("a.txt", "alpha");
    in.Write("b.txt", "beta");
    in.Write("c.txt", "gamma");
    test::CaptureServer server(&EchoAnswer);
    RunBatch({"a.txt", "b.txt", "c.txt"}, out.Path(), server);
    // WaitForThreads returns only after every worker has ended, so the output files can be read.
    window.WaitForThreads();
    // One thread is started per imported file.
    EXPECT_EQ(window.StartedThreads(), 3);
    EXPECT_EQ(server.Requests().size(), 3u);
    EXPECT_EQ(out.Read("a.txt"), "R:alpha");
    EXPECT_EQ(out.Read("b.txt"), "R:beta");
    EXPECT_EQ(out.Read("c.txt"), "R:gamma");
    // The dialogs opened in this order: file picker, then folder browser.
    EXPECT_EQ(window.dialogTitles, (std::vector<Text>{texts::kOpenFilesTitle, texts::kChooseFolderInstruction}));
    EXPECT_TRUE(window.messages.empty());
}

// Workers wait for room in the budget instead of failing: with a budget that fits one answer
// at a time, or a few, every file is still processed and saved right.
TEST_F(BatchThreads, WorkersWaitForRoomAndEveryFileIsSaved) {
    testing::Watchdog watchdog(300);
    constexpr int kFiles = 12;
    std::vector<std::string> names;
    for (int i = 0; i < kFiles; ++i) {
        names.push_back("f" + std::to_string(i) + ".txt");
        // File i holds i*1000 'x' followed by its index, e.g. f3 holds 3000 'x' then "3", so every
        // file differs in size and content.
        in.Write(names.back(), std::string(static_cast<std::size_t>(i) * 1000, 'x') + std::to_string(i));
    }
    test::CaptureServer server(&EchoAnswer);
    // A 1-byte budget is smaller than any single hold, yet must not stop the batch; 3 MiB leaves
    // room for a few files at once.
    for (const std::size_t budgetBytes : {std::size_t{1}, std::size_t{3} << 20}) {
        SCOPED_TRACE(budgetBytes);
        MemoryBudget budget(budgetBytes);
        std::vector<NativePath> paths;
        for (const auto& name : names) paths.push_back(in.NativeFile(name));
        window.fileDialogAnswers.push_back(paths);
        window.folderDialogAnswers.push_back(NativePath(out.Path()));
        OnImportFilesClicked(window, state);
        OnChooseSaveDirClicked(window, state);
        // The budget is passed in explicitly so the test can read its accounting.
        OnBatchProcessClicked(window, state, server.Url("/api.php"), budget);
        window.WaitForThreads();
        for (int i = 0; i < kFiles; ++i) {
            EXPECT_EQ(out.Read(names[static_cast<std::size_t>(i)]),
                      "R:" + std::string(static_cast<std::size_t>(i) * 1000, 'x') + std::to_string(i));
        }
        // Every hold is released when the workers are done.
        EXPECT_EQ(budget.Held(), 0u);
        // Each file takes at least 1 MiB, so room for one never held two at once.
        if (budgetBytes == 1) {
            // Each hold is at least 1 MiB, so a peak under 2 MiB means no two holds overlapped.
            EXPECT_LT(budget.PeakHeld(), std::size_t{2} << 20);
        }
        EXPECT_GT(budget.PeakHeld(), 0u);
    }
    EXPECT_TRUE(window.messages.empty());
}

TEST_F(BatchThreads, WithoutAFolderTheMessageShowsEvenForAnEmptyList) {
    test::CaptureServer server(&EchoAnswer);
    // The first click comes before any import or folder choice.
    OnBatchProcessClicked(window, state, server.Url("/api.php"));
    in.Write("a.txt", "x");
    // An empty folder answer stands for a cancelled folder browser.
    RunBatch({"a.txt"}, "", server);  // the folder browser cancelled
    // Both clicks showed the missing-folder message, and no upload started.
    EXPECT_EQ(window.messages, (std::vector<Text>{texts::kSaveDirectoryEmpty, texts::kSaveDirectoryEmpty}));
    EXPECT_EQ(window.StartedThreads(), 0);
}

TEST_F(BatchThreads, CancelledDialogsEmptyTheListAndTheFolder) {
    in.Write("a.txt", "x");
    test::CaptureServer server(&EchoAnswer);
    RunBatch({"a.txt"}, out.Path(), server);
    window.WaitForThreads();
    // No file answer is queued, so the dialog counts as cancelled.
    OnImportFilesClicked(window, state);  // cancelled: the list is empty
    // An empty list with a folder chosen starts nothing and shows no message.
    OnBatchProcessClicked(window, state, server.Url("/api.php"));
    // The count of 1 is still the earlier run's single thread.
    EXPECT_EQ(window.StartedThreads(), 1);
    EXPECT_TRUE(window.messages.empty());
    // No folder answer is queued, so the browser counts as cancelled and the folder is cleared.
    OnChooseSaveDirClicked(window, state);  // cancelled: no folder
    EXPECT_TRUE(state.SaveDirectory().Empty());
    OnBatchProcessClicked(window, state, server.Url("/api.php"));
    EXPECT_EQ(window.messages, std::vector<Text>{texts::kSaveDirectoryEmpty});
}

TEST_F(BatchThreads, FolderWithATrailingSlashIsJoinedAsItIs) {
    in.Write("a.txt", "x");
    test::CaptureServer server(&EchoAnswer);
    // The folder ends in a slash; the output must still land in the folder.
    RunBatch({"a.txt"}, out.Path() + "/", server);
    window.WaitForThreads();
    EXPECT_EQ(out.Read("a.txt"), "R:x");
}

TEST_F(BatchThreads, EmptyOrUnreadableFileIsUploadedAsAnEmptyPart) {
    in.Write("empty.txt", "");
    test::CaptureServer server(&EchoAnswer);
    RunBatch({"empty.txt", "vanished.txt"}, out.Path(), server);
    window.WaitForThreads();
    // Every request must end with an empty file part: the part header, a blank line, no content,
    // then the closing boundary.
    const std::string emptyPartEnd = "text/plain\r\n\r\n\r\n------WebKitFormBoundaryB7BfOcAAFtzC33eK--";
    for (const auto& request : server.Requests()) {
        const std::string body = testing::RequestBody(request);
        ASSERT_GT(body.size(), emptyPartEnd.size());
        EXPECT_EQ(body.substr(body.size() - emptyPartEnd.size()), emptyPartEnd);
    }
    EXPECT_EQ(out.Read("empty.txt"), "R:");
    // A missing input file still gets an answer, which is saved like any other.
    EXPECT_EQ(out.Read("vanished.txt"), "R:");
}

TEST_F(BatchThreads, FailedExchangeWritesNothingAndKeepsEarlierFiles) {
    in.Write("new.txt", "x");
    in.Write("old.txt", "y");
    out.Write("old.txt", "an earlier good answer");
    // The connection closes without any answer.
    test::CaptureServer server(std::string(), {.closeAfterAnswer = true});  // no answer at all
    RunBatch({"new.txt", "old.txt"}, out.Path(), server);
    window.WaitForThreads();
    // A failed exchange creates no file.
    EXPECT_FALSE(out.Exists("new.txt"));
    // An existing output file of the same name stays as it was.
    EXPECT_EQ(out.Read("old.txt"), "an earlier good answer");
    // Batch failures show no message box.
    EXPECT_TRUE(window.messages.empty());
}

TEST_F(BatchThreads, OutputIntoTheFilesOwnFolderKeepsTheFileWhenTheServiceFails) {
    in.Write("mine.txt", "my own words");
    test::CaptureServer server(testing::JsonAnswer("", ""));
    // The output folder is the input file's own folder.
    RunBatch({"mine.txt"}, in.Path(), server);
    window.WaitForThreads();
    EXPECT_EQ(in.Read("mine.txt"), "my own words");
}

// Choosing the articles' own folder for the output must not replace the user's only copy of each
// article with its rewrite: those files fail with their own cause, the others are saved.
TEST_F(BatchThreads, AnOutputThatWouldReplaceAnInputFileIsNotWritten) {
    TemporaryFolder other;
    in.Write("mine.txt", "my own words");
    other.Write("mine.txt", "another folder's words");
    other.Write("theirs.txt", "theirs");
    test::CaptureServer server(&EchoAnswer);
    // Both mine.txt files would be written to in/mine.txt: one is that very file and the other
    // would replace it. theirs.txt has no copy in the output folder.
    window.fileDialogAnswers.push_back({in.NativeFile("mine.txt"), other.NativeFile("mine.txt"), other.NativeFile("theirs.txt")});
    window.folderDialogAnswers.push_back(in.NativeFolder());
    OnImportFilesClicked(window, state);
    OnChooseSaveDirClicked(window, state);
    OnBatchProcessClicked(window, state, server.Url("/api.php"));
    window.FinishWork();
    EXPECT_EQ(in.Read("mine.txt"), "my own words");
    EXPECT_EQ(other.Read("mine.txt"), "another folder's words");
    EXPECT_EQ(in.Read("theirs.txt"), "R:theirs");
    // One file was saved and two failed.
    EXPECT_EQ(Status(), BatchDoneCaption(1, 2));
    OnStatusClicked(window, state, server.Url("/api.php"));
    // The status click shows one report listing both mine.txt files with the overwrite reason.
    ASSERT_EQ(window.batchReports.size(), 1u);
    ASSERT_EQ(window.batchReports[0].failed.size(), 2u);
    for (const FileProblem& problem : window.batchReports[0].failed) {
        EXPECT_EQ(FileNameOfPath(problem.path).Raw(), "mine.txt");
        EXPECT_EQ(problem.reason, Utf8ToAnsi(u8"输出会覆盖原文件"));
    }
}

TEST_F(BatchThreads, PressingTwiceUploadsEveryFileTwice) {
    in.Write("a.txt", "1");
    in.Write("b.txt", "2");
    test::CaptureServer server(&EchoAnswer);
    RunBatch({"a.txt", "b.txt"}, out.Path(), server);
    // The second click comes while the first batch may still run and starts its own workers.
    OnBatchProcessClicked(window, state, server.Url("/api.php"));
    window.WaitForThreads();
    // Two files times two clicks gives four uploads.
    EXPECT_EQ(server.Requests().size(), 4u);
    EXPECT_EQ(out.Read("a.txt"), "R:1");
}

TEST_F(BatchThreads, SameNameFromTwoFoldersEndsInOneFile) {
    TemporaryFolder other;
    in.Write("same.txt", "first");
    other.Write("same.txt", "second");
    window.fileDialogAnswers.push_back({in.NativeFile("same.txt"), other.NativeFile("same.txt")});
    window.folderDialogAnswers.push_back(out.NativeFolder());
    OnImportFilesClicked(window, state);
    OnChooseSaveDirClicked(window, state);
    test::CaptureServer server(&EchoAnswer);
    OnBatchProcessClicked(window, state, server.Url("/api.php"));
    window.WaitForThreads();
    const std::string saved = out.Read("same.txt");
    // Both outputs map to one path, so whichever worker writes last wins.
    EXPECT_TRUE(saved == "R:first" || saved == "R:second") << saved;
}

TEST_F(BatchThreads, ChineseNameTravelsInCodePage936AndIsSavedNatively) {
    in.Write("中文.txt", "x");
    test::CaptureServer server(&EchoAnswer);
    RunBatch({"中文.txt"}, out.Path(), server);
    window.WaitForThreads();
    ASSERT_EQ(server.Requests().size(), 1u);
    // The file name goes into the form in the code page, not UTF-8.
    EXPECT_EQ(testing::UploadedFileName(testing::RequestBody(server.Requests()[0])), "\xD6\xD0\xCE\xC4.txt");
    // The output keeps the native UTF-8 name.
    EXPECT_EQ(out.Read("中文.txt"), "R:x");
}

TEST_F(BatchThreads, WorkersKeepTheirFileAndReadTheFolderAfterTheirRequest) {
    in.Write("a.txt", "x");
    TemporaryFolder later;
    Gate gate;
    test::CaptureServer server([&](const std::string& request, int number) {
        gate.Wait();
        return EchoAnswer(request, number);
    });
    RunBatch({"a.txt"}, out.Path(), server);
    // An empty answer list makes this a cancelled import, which empties the list while the worker
    // still waits.
    window.fileDialogAnswers.push_back({});  // a new, cancelled import while the worker waits
    OnImportFilesClicked(window, state);
    window.folderDialogAnswers.push_back(later.NativeFolder());
    OnChooseSaveDirClicked(window, state);
    // The gate opens only after the new import and folder choice, so the worker's answer comes
    // after both.
    gate.Open();
    window.WaitForThreads();
    // The worker kept its own file but used the folder chosen after its request, so the output
    // lands in the later folder.
    EXPECT_EQ(later.Read("a.txt"), "R:x");
    EXPECT_FALSE(out.Exists("a.txt"));
}

TEST_F(BatchThreads, FolderClearedWhileUploadingWritesNothing) {
    in.Write("a.txt", "x");
    Gate gate;
    test::CaptureServer server([&](const std::string& request, int number) {
        gate.Wait();
        return EchoAnswer(request, number);
    });
    RunBatch({"a.txt"}, out.Path(), server);
    // No folder answer is queued, so this cancel clears the folder while the worker waits.
    OnChooseSaveDirClicked(window, state);  // cancelled while the worker waits
    gate.Open();
    window.WaitForThreads();
    EXPECT_FALSE(out.Exists("a.txt"));
    // An empty folder must not be joined into a path at the root.
    EXPECT_FALSE(std::filesystem::exists("/a.txt"));
}

TEST_F(BatchThreads, FileHeldByAnotherWriterIsLeftWhole) {
    in.Write("a.txt", "x");
    out.Write("a.txt", "being written elsewhere");
    // The optional lets the hold be released before the file is read back.
    std::optional<testing::FileHeldByAnotherWriter> held(std::in_place, out.File("a.txt"));
    ASSERT_TRUE(held->Held());
    test::CaptureServer server(&EchoAnswer);
    RunBatch({"a.txt"}, out.Path(), server);
    window.WaitForThreads();
    held.reset();
    // The held file is neither truncated nor replaced.
    EXPECT_EQ(out.Read("a.txt"), "being written elsewhere");
}

TEST_F(BatchThreads, EveryFileIsProcessedWhenThreadsRunOut) {
    // The fake refuses new threads after 2 or after 0 starts; every file must still be processed
    // and saved.
    for (int refuseAfter : {2, 0}) {
        SCOPED_TRACE(refuseAfter);
        TemporaryFolder target;
        std::vector<std::string> names;
        for (int i = 0; i < 6; ++i) {
            names.push_back("f" + std::to_string(i) + ".txt");
            in.Write(names.back(), std::to_string(i));
        }
        // A separate window and state per case, so the refusal setting does not touch the
        // fixture's window.
        FakeWindowServices limited;
        limited.refuseThreadsAfter = refuseAfter;
        limited.fileDialogAnswers.push_back({});
        for (const auto& name : names) limited.fileDialogAnswers.back().push_back(in.NativeFile(name));
        limited.folderDialogAnswers.push_back(target.NativeFolder());
        ProcessState own;
        OnImportFilesClicked(limited, own);
        OnChooseSaveDirClicked(limited, own);
        test::CaptureServer server(&EchoAnswer);
        OnBatchProcessClicked(limited, own, server.Url("/api.php"));
        limited.WaitForThreads();
        for (int i = 0; i < 6; ++i) EXPECT_EQ(target.Read(names[i]), "R:" + std::to_string(i));
        // Running the posted updates brings the label to the final summary.
        limited.RunPosted();
        EXPECT_EQ(limited.TextOf(control::kStatusLabel), BatchDoneCaption(6, 0));
    }
}

TEST_F(BatchThreads, StatusLabelCountsFilesAndEndsWithASummary) {
    in.Write("a.txt", "alpha");
    in.Write("b.txt", "fail");
    in.Write("c.txt", "held c");
    MixedService service;
    test::CaptureServer server([&](const std::string& request, int number) { return service.Answer(request, number); });
    RunBatch({"a.txt", "b.txt", "c.txt"}, out.Path(), server);
    // The running caption is shown at the click, before any worker ends.
    EXPECT_EQ(Status(), BatchRunningCaption(0, 3));  // at once, before any worker is done
    // a.txt succeeds and b.txt fails while c.txt waits, so the label reaches 2 of 3.
    RunWindowUntilStatusIs(BatchRunningCaption(2, 3));
    service.gate.Open();
    window.WaitForThreads();
    // Running the posted updates brings the label to the final summary.
    window.RunPosted();
    EXPECT_EQ(Status(), BatchDoneCaption(2, 1));
    EXPECT_EQ(Status(), "\xC5\xFA\xC1\xBF\xB4\xA6\xC0\xED\xCD\xEA\xB3\xC9\xA3\xBA\xB3\xC9\xB9\xA6 2"
                        "\xA3\xAC\xCA\xA7\xB0\xDC 1");  // 批量处理完成：成功 2，失败 1
    // Workers never drew: one draw at a time was waiting, each a full interval after it was asked for.
    EXPECT_EQ(window.MostPending(), 1u);
    for (int delay : window.PostedDelays()) {
        EXPECT_EQ(delay, BatchProgress::kIntervalMilliseconds);
    }
    // What was chosen first, then the batch.
    const auto& shown = window.captionHistory[std::string(control::kStatusLabel)];
    ASSERT_GE(shown.size(), 3u);
    // The history starts with the import and folder captions, then the batch's.
    EXPECT_EQ(shown[0], FilesChosenCaption(3));
    EXPECT_EQ(shown[1], SaveFolderCaption(NativePath(out.Path())));
    EXPECT_EQ(shown[2], BatchRunningCaption(0, 3));
    EXPECT_EQ(shown.back(), BatchDoneCaption(2, 1));
}

TEST_F(BatchThreads, SummaryCountsFilesThatCouldNotBeSavedAsFailed) {
    struct Case {
        const char* name;
        bool heldByAnotherWriter;
        bool answered;
    };
    // Two ways a file ends unsaved: no text in the answer, or an answer whose output file another
    // writer holds.
    const Case cases[] = {{"no answer", false, false}, {"file held by another writer", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder target;
        in.Write("a.txt", "x");
        target.Write("a.txt", "earlier");
        std::optional<testing::FileHeldByAnotherWriter> held;
        if (c.heldByAnotherWriter) {
            held.emplace(target.File("a.txt"));
            ASSERT_TRUE(held->Held());
        }
        test::CaptureServer server([&](const std::string& request, int number) {
            return c.answered ? EchoAnswer(request, number) : testing::JsonAnswer("", "");
        });
        RunBatch({"a.txt"}, target.Path(), server);
        window.WaitForThreads();
        // The hold is released before the posted updates run and the file is read back.
        held.reset();
        window.RunPosted();
        // Both cases count as failed, not saved.
        EXPECT_EQ(Status(), BatchDoneCaption(0, 1));
        // The output file keeps its earlier content in both cases.
        EXPECT_EQ(target.Read("a.txt"), "earlier");
    }
}

TEST_F(BatchThreads, SecondBatchCountsItsOwnFilesAndOwnsTheLabel) {
    in.Write("h1.txt", "held 1");
    in.Write("h2.txt", "held 2");
    in.Write("h3.txt", "held 3");
    in.Write("x.txt", "x");
    in.Write("y.txt", "fail");
    MixedService service;
    test::CaptureServer server([&](const std::string& request, int number) { return service.Answer(request, number); });
    RunBatch({"h1.txt", "h2.txt", "h3.txt"}, out.Path(), server);
    // The first batch's three files all wait at the gate.
    EXPECT_EQ(Status(), BatchRunningCaption(0, 3));
    RunBatch({"x.txt", "y.txt"}, out.Path(), server);
    // The second batch takes over the label at once with its own count.
    EXPECT_EQ(Status(), BatchRunningCaption(0, 2));
    // x.txt is saved and y.txt fails, so the second batch finishes while the first still waits.
    RunWindowUntilStatusIs(BatchDoneCaption(1, 1));
    // The first batch ends later; its counts stay off the label.
    service.gate.Open();
    window.WaitForThreads();
    window.RunPosted();
    // The first batch ends later, but its summary does not replace the second batch's.
    EXPECT_EQ(Status(), BatchDoneCaption(1, 1));
    // The first batch's files are still saved.
    EXPECT_EQ(out.Read("h3.txt"), "R:held 3");
}

// After a batch with failures, a click on its summary lists each failed file with why; the
// retry uploads exactly those files again, into the folder that batch saved to.
TEST_F(BatchThreads, FailedFilesAreListedWithWhyAndCanBeTriedAgain) {
    const std::vector<std::string> names = {"ok1.txt", "quota.txt", "ok2.txt", "page.txt", "gone.txt"};
    for (const auto& name : names) in.Write(name, name);
    // Atomic because the handler reads healed on the server's thread while the test writes it.
    std::atomic<bool> healed{false};
    test::CaptureServer server([&](const std::string& request, int number) {
        const std::string file = testing::UploadedFileBytes(testing::RequestBody(request));
        // Files whose content starts with "ok" always succeed, and once healed every file does.
        if (healed || file.rfind("ok", 0) == 0) return EchoAnswer(request, number);
        if (file == "quota.txt") {
            return test::HttpAnswer("429 Too Many Requests", {}, "{\"error\":\"quota\",\"message\":\"used up\"}");
        }
        if (file == "page.txt") return test::HttpAnswer("502 Bad Gateway", {}, "<html>bad gateway</html>");
        // This JSON has no str, so the file fails as having no text.
        return test::HttpAnswer("200 OK", {}, "{\"ck\":\"\"}");
    });
    RunBatch(names, out.Path(), server);
    window.FinishWork();
    // Two saved, three failed.
    EXPECT_EQ(Status(), BatchDoneCaption(2, 3));

    // A different folder chosen meanwhile does not move the retry.
    TemporaryFolder elsewhere;
    state.SetSaveDirectory(elsewhere.NativeFolder());
    // Queues a yes for the retry question the status click asks.
    window.retryAnswers.push_back(true);
    // The retry's workers start inside the click, so the service heals before it.
    healed = true;
    // Requests after this index belong to the retry.
    const std::size_t before = server.Requests().size();
    OnStatusClicked(window, state, server.Url("/api.php"));
    ASSERT_EQ(window.batchReports.size(), 1u);
    const BatchReport& report = window.batchReports[0];
    EXPECT_EQ(report.summary, BatchDoneCaption(2, 3));
    std::map<std::string, Text> reasons;
    // Reasons are keyed by file name, so the check does not depend on the order workers finish.
    for (const FileProblem& problem : report.failed) reasons[FileNameOfPath(problem.path).Raw()] = problem.reason;
    const std::map<std::string, Text> expected = {
        {"quota.txt", Utf8ToAnsi(u8"服务返回错误：used up")},
        {"page.txt", Utf8ToAnsi(u8"服务器出错（HTTP 502）")},
        {"gone.txt", Utf8ToAnsi(u8"应答没有内容")},
    };
    EXPECT_EQ(reasons, expected);
    EXPECT_TRUE(report.replaced.empty());

    window.FinishWork();
    const std::vector<std::string> requests = server.Requests();
    std::multiset<std::string> retried;
    for (std::size_t i = before; i < requests.size(); ++i) {
        retried.insert(testing::UploadedFileName(testing::RequestBody(requests[i])));
    }
    // Exactly the three failed files are uploaded again, each once.
    EXPECT_EQ(retried, (std::multiset<std::string>{"gone.txt", "page.txt", "quota.txt"}));
    EXPECT_EQ(Status(), BatchDoneCaption(3, 0));
    EXPECT_EQ(out.Read("quota.txt"), "R:quota.txt");
    // The retry writes to the folder the failed batch used, not the one chosen later.
    EXPECT_FALSE(elsewhere.Exists("quota.txt"));

    // Nothing failed this time: the summary opens nothing.
    OnStatusClicked(window, state, server.Url("/api.php"));
    // No new report opens after a batch with no failures.
    EXPECT_EQ(window.batchReports.size(), 1u);
}

TEST_F(BatchThreads, FilesSavedWithReplacedCharactersAreListedApart) {
    in.Write("emoji.txt", "e");
    in.Write("plain.txt", "p");
    test::CaptureServer server([](const std::string& request, int) {
        const std::string file = testing::UploadedFileBytes(testing::RequestBody(request));
        return testing::JsonAnswer(file == "e" ? "smile \\ud83d\\ude00 \\uD55C" : "plain", "");
    });
    RunBatch({"emoji.txt", "plain.txt"}, out.Path(), server);
    window.FinishWork();
    // Replacing characters does not make a file fail.
    EXPECT_EQ(Status(), BatchDoneCaption(2, 0));
    // Each unrepresentable character became one "?".
    EXPECT_EQ(out.Read("emoji.txt"), "smile ? ?");
    OnStatusClicked(window, state, server.Url("/api.php"));
    ASSERT_EQ(window.batchReports.size(), 1u);
    EXPECT_TRUE(window.batchReports[0].failed.empty());
    ASSERT_EQ(window.batchReports[0].replaced.size(), 1u);
    EXPECT_EQ(FileNameOfPath(window.batchReports[0].replaced[0].path).Raw(), "emoji.txt");
    // The replaced list gives the file and how many characters were replaced: 2 here.
    EXPECT_EQ(window.batchReports[0].replaced[0].reason, Utf8ToAnsi(u8"有 2 个字符被替换为“?”"));
    EXPECT_EQ(server.Requests().size(), 2u);  // nothing to retry, nothing sent
}

// An untrusted service cannot hold a worker for ever, make it keep an endless answer, or send the
// file elsewhere: each file fails with its own cause and nothing is written.
TEST_F(BatchThreads, BoundsOfTheExchangeHoldForEveryFile) {
    // A second server stands for the address the redirect points to.
    test::CaptureServer internal(testing::JsonAnswer("internal page", ""));
    struct Case {
        const char* name;
        std::string answer;
        test::CaptureOptions options;
        ExchangeLimits limits;
        FailureCause cause;
    };
    const std::string big = testing::JsonAnswer(std::string(4096, 'x'), "r");
    const Case cases[] = {
        {"trickled past the deadline", big, {.pieceSize = 2, .pieceDelayMs = 1000},
         {.deadline = std::chrono::milliseconds(300)}, FailureCause::kAnswerTimeout},
        {"declared longer than the limit",
         "HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n" + std::string(4096, 'x'), {.holdAfter = 4000},
         {.maxAnswerBytes = 1024}, FailureCause::kTooLarge},
        {"growing past the limit", big, {}, {.maxAnswerBytes = 1024}, FailureCause::kTooLarge},
        {"sent elsewhere", test::HttpAnswer("307 Temporary Redirect", {"Location: " + internal.Url("/x")}, ""), {}, {},
         FailureCause::kRedirectedElsewhere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        // A fresh window and state per case keep each case's limits and report separate.
        FakeWindowServices fresh;
        ProcessState own;
        own.SetExchangeLimits(c.limits);
        in.Write("a.txt", "a");
        in.Write("b.txt", "b");
        test::CaptureServer server(c.answer, c.options);
        fresh.fileDialogAnswers.push_back({in.NativeFile("a.txt"), in.NativeFile("b.txt")});
        fresh.folderDialogAnswers.push_back(folder.NativeFolder());
        OnImportFilesClicked(fresh, own);
        OnChooseSaveDirClicked(fresh, own);
        OnBatchProcessClicked(fresh, own, server.Url("/api.php"));
        fresh.FinishWork();
        // Both files fail in every case.
        EXPECT_EQ(fresh.TextOf(control::kStatusLabel), BatchDoneCaption(0, 2));
        OnStatusClicked(fresh, own, server.Url("/api.php"));
        ASSERT_EQ(fresh.batchReports.size(), 1u);
        ASSERT_EQ(fresh.batchReports[0].failed.size(), 2u);
        for (const FileProblem& problem : fresh.batchReports[0].failed) {
            // Each reason begins with the short text for the case's cause.
            EXPECT_EQ(problem.reason.rfind(ShortCauseText(c.cause), 0), 0u) << AnsiToUtf8(problem.reason).Raw();
        }
        EXPECT_FALSE(folder.Exists("a.txt"));
        EXPECT_FALSE(folder.Exists("b.txt"));
    }
    // No upload was sent on to the redirect target.
    EXPECT_TRUE(internal.Requests().empty());
}

// Answers far past the limit are cut off while they arrive: a batch of them never holds more than
// the limit per file, so it stays inside its budget.
TEST_F(BatchThreads, HugeAnswersAreCutOffInsideTheBudget) {
    for (int i = 0; i < 6; ++i) in.Write("f" + std::to_string(i) + ".txt", "x");
    // Each answer is 8 MiB against a 1 MiB limit, with six files sharing a 16 MiB budget.
    const std::string huge = testing::JsonAnswer(std::string(std::size_t{8} << 20, 'h'), "r");
    test::CaptureServer server(huge);
    state.SetExchangeLimits({.maxAnswerBytes = std::size_t{1} << 20});
    MemoryBudget budget(std::size_t{16} << 20);
    std::vector<NativePath> paths;
    for (int i = 0; i < 6; ++i) paths.push_back(in.NativeFile("f" + std::to_string(i) + ".txt"));
    window.fileDialogAnswers.push_back(paths);
    window.folderDialogAnswers.push_back(out.NativeFolder());
    OnImportFilesClicked(window, state);
    OnChooseSaveDirClicked(window, state);
    OnBatchProcessClicked(window, state, server.Url("/api.php"), budget);
    window.FinishWork();
    // Every file fails as too large.
    EXPECT_EQ(Status(), BatchDoneCaption(0, 6));
    // Peak use stays within the budget because each answer is cut off at the limit.
    EXPECT_LE(budget.PeakHeld(), budget.Budget());
    EXPECT_EQ(budget.Held(), 0u);
}

TEST_F(BatchThreads, AScriptAnswersValueCountsByItsOwnSize) {
    in.Write("s.txt", "s");
    // 60 bytes of script that give a text of 300,000 characters.
    test::CaptureServer server(test::HttpAnswer("200 OK", {}, "({str:new Array(300001).join('x'),ck:'c'})"));
    MemoryBudget budget(std::size_t{1} << 30);
    window.fileDialogAnswers.push_back({in.NativeFile("s.txt")});
    window.folderDialogAnswers.push_back(out.NativeFolder());
    OnImportFilesClicked(window, state);
    OnChooseSaveDirClicked(window, state);
    OnBatchProcessClicked(window, state, server.Url("/api.php"), budget);
    window.FinishWork();
    ASSERT_EQ(Status(), BatchDoneCaption(1, 0));
    // The saved text has 300,000 characters.
    EXPECT_EQ(out.Read("s.txt").size(), 300000u);
    // The peak must reach at least 7 * 300,000 + 1,048,576 = 3,148,576 bytes. This shows the
    // charge follows the value's size rather than the 60-byte body.
    EXPECT_GE(budget.PeakHeld(), 7u * 300000u + (1u << 20));
}

// One file's outcome tells the answer's status and how many bytes were written, for callers
// that report each file.
TEST_F(BatchThreads, AFilesOutcomeCarriesTheStatusAndTheBytesSaved) {
    struct Case {
        const char* name;
        std::string answer;
        bool saved;
        int status;
        std::size_t bytes;
    };
    const Case cases[] = {
        {"saved", testing::JsonAnswer("R:alpha", ""), true, 200, 7},
        {"refused", test::HttpAnswer("403 Forbidden", {}, "{\"error\":\"forbidden\",\"message\":\"no\"}"), false, 403, 0},
        {"no text", testing::JsonAnswer("", ""), false, 200, 0},
    };
    in.Write("a.txt", "alpha");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::CaptureServer server(c.answer);
        // The batch is built directly from a shared one-file list and the output folder, without
        // the dialogs.
        const BatchFiles batch{std::make_shared<const InputFiles>(
                                   std::make_shared<const NativePathArray>(std::vector<NativePath>{in.NativeFile("a.txt")})),
                               out.NativeFolder()};
        MemoryBudget budget(std::size_t{1} << 30);
        // ProcessBatchFile is called directly on the test thread with a budget large enough never
        // to make it wait.
        const FileOutcome outcome = ProcessBatchFile(window, state, server.Url("/api.php"), batch, 1, budget);
        EXPECT_EQ(outcome.saved, c.saved);
        EXPECT_EQ(outcome.httpStatus, c.status);
        // A saved file reports the bytes written: 7 for "R:alpha". Failures report 0.
        EXPECT_EQ(outcome.savedBytes, c.bytes);
    }
    // Nothing answered at all: no status.
    std::string closedUrl;
    {
        // The scope ends the server, leaving a URL on which nothing listens.
        test::CaptureServer closed(std::string{});
        closedUrl = closed.Url("/api.php");
    }
    MemoryBudget budget(std::size_t{1} << 30);
    const FileOutcome unreachable = ProcessBatchFile(
        window, state, closedUrl,
        BatchFiles{std::make_shared<const InputFiles>(
                       std::make_shared<const NativePathArray>(std::vector<NativePath>{in.NativeFile("a.txt")})),
                   out.NativeFolder()},
        1, budget);
    // An unreachable server gives cause kUnreachable and status 0, since no answer arrived.
    EXPECT_EQ(unreachable.cause, FailureCause::kUnreachable);
    EXPECT_EQ(unreachable.httpStatus, 0);
    EXPECT_EQ(unreachable.savedBytes, 0u);
}

// The largest file within a budget is the one whose worker's first hold, taken before its
// upload, still fits; a byte more and it does not.
TEST_F(BatchThreads, TheLargestFileWithinABudgetIsTheLastWhoseRoomFits) {
    for (const std::size_t budgetBytes : {std::size_t{2} << 20, std::size_t{5} << 20}) {
        MemoryBudget budget(budgetBytes);
        // LargestFileWithin gives the largest file size whose first hold still fits this budget.
        const std::uint64_t largest = LargestFileWithin(budget);
        ASSERT_GT(largest, 0u);
        // The largest size must fit and one byte more must not.
        for (const std::uint64_t size : {largest, largest + 1}) {
            SCOPED_TRACE(std::to_string(budgetBytes) + " bytes of budget, a file of " + std::to_string(size));
            in.Write("big.txt", std::string(static_cast<std::size_t>(size), 'x'));
            Gate gate;
            // Answers are held at the gate, so the budget can be read while the upload's hold is
            // still taken.
            test::CaptureServer server([&gate](const std::string& request, int number) {
                gate.Wait();
                return EchoAnswer(request, number);
            });
            const BatchFiles batch{std::make_shared<const InputFiles>(std::make_shared<const NativePathArray>(
                                       std::vector<NativePath>{in.NativeFile("big.txt")})),
                                   out.NativeFolder()};
            std::optional<std::size_t> heldDuringUpload;
            // The worker runs on its own thread, so the test can read Held while the request
            // waits.
            std::thread worker([&] { ProcessBatchFile(window, state, server.Url("/api.php"), batch, 1, budget); });
            // Waiting for the request guarantees the first hold was taken before Held is read.
            ASSERT_TRUE(server.WaitForRequests(1));
            heldDuringUpload = budget.Held();
            gate.Open();
            worker.join();
            // The hold fits the budget exactly when the file is the largest allowed.
            EXPECT_EQ(*heldDuringUpload <= budget.Budget(), size == largest) << *heldDuringUpload;
        }
    }
}

TEST(FileNameOfPath, LastSlashByteByByte) {
    struct Case {
        const char* path;
        const char* name;
    };
    // The name is whatever follows the last '/', so a trailing slash or an empty path gives an
    // empty name.
    const Case cases[] = {
        {"/home/u/a.txt", "a.txt"}, {"a.txt", "a.txt"}, {"/home/u/", ""}, {"", ""},
        {"/x/\xE4\xB8\xAD.txt", "\xE4\xB8\xAD.txt"}, {"/x/\x81/b", "b"},  // no character swallows a slash
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileNameOfPath(NativePath(c.path)).Raw(), c.name);
    }
}

}  // namespace
}  // namespace seo
