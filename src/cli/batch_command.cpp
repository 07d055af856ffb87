/*
 * Runs the console batch command. It collects the input files and makes the output folder and each
 * layout sub-folder. Worker threads then take files in turn by a shared atomic index, send each
 * one through ProcessBatchFile and tell its outcome on the console as it ends. Meanwhile the main
 * thread redraws the progress bar until the count of running workers reaches zero, and Ctrl+C sets
 * a flag and cancels the requests under way. Finish counts the results, writes the optional list
 * of files not saved, and returns the exit status.
 */
#include "cli/batch_command.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>

#include "cli/batch_inputs.h"
#include "cli/console_services.h"
#include "cli/console_texts.h"
#include "cli/exit_status.h"
#include "cli/file_paths.h"
#include "cli/interrupt.h"
#include "cli/json_line.h"
#include "cli/progress.h"
#include "generation/batch_processing.h"
#include "generation/process_state.h"
#include "generation/thread_start.h"
#include "generation/whole_file.h"

namespace seo::cli {
namespace {

using Clock = std::chrono::steady_clock;

// One file's outcome and its processing time, in milliseconds.
struct FileResult {
    FileOutcome outcome;
    std::int64_t milliseconds = 0;
};

// The files, their outputs and the workers that take them in turn.
class BatchRun {
public:
    BatchRun(const ConsoleCommand& command, const Text& endpoint, ConsoleWriter& writer, std::vector<BatchInput> files,
             std::uint64_t largestFile)
        : command_(command),
          endpoint_(endpoint),
          writer_(writer),
          files_(std::move(files)),
          largestFile_(largestFile),
          services_(largestFile),
          progress_(writer, static_cast<int>(files_.size()), "files"),
          results_(files_.size()) {
        std::vector<NativePath> paths;
        for (const BatchInput& file : files_) paths.push_back(file.path);
        // Every file shares this one input list; each BatchFiles points at it with its own output
        // directory.
        const auto inputs = std::make_shared<const InputFiles>(std::make_shared<const NativePathArray>(std::move(paths)));
        const NativePath output = Utf8ToNativePath(Utf8View(command.outputFolder));
        // Files with the same layout share one BatchFiles entry, and folderOf_ maps each file to
        // its entry. Layouts "", "a", "" give two entries and folderOf_ 0, 1, 0.
        std::map<std::string, std::size_t> byLayout;
        for (const BatchInput& file : files_) {
            // emplace keeps the first index for a layout already seen, so at->second is the
            // existing entry's index.
            const auto [at, added] = byLayout.emplace(file.layout, folders_.size());
            if (added) {
                folders_.push_back(BatchFiles{
                    inputs, file.layout.empty() ? output : JoinPath(output, Utf8ToNativePath(Utf8View(file.layout)))});
            }
            folderOf_.push_back(at->second);
        }
    }

    // Every file, or until Ctrl+C; then the workers' requests have all ended.
    void Run() {
        // The action points at this run, so it is cleared below before Run returns.
        SetInterruptAction([this] { Interrupt(); });
        progress_.Draw(true);
        const int files = static_cast<int>(files_.size());
        // A jobs value of 0 means one worker per file; otherwise there are never more workers than
        // files. With 3 jobs and 10 files there are 3 workers; with 5 jobs and 2 files there are
        // 2.
        const int workers = command_.jobs == 0 ? files : std::min(command_.jobs, files);
        for (int i = 0; i < workers; ++i) {
            {
                std::lock_guard lock(mutex_);
                // Counted before the thread starts, so a worker's decrement in Work can never come
                // before its increment.
                ++running_;
            }
            if (!StartDetachedThread([this] { Work(); })) {
                std::lock_guard lock(mutex_);
                --running_;
                break;  // the workers that did start take every file on in turn
            }
        }
        // Reached with zero only when the very first thread failed to start.
        if (Running() == 0) {
            // Not one thread to spare: the files are taken on here.
            {
                std::lock_guard lock(mutex_);
                ++running_;
            }
            Work();
        }
        std::unique_lock lock(mutex_);
        while (running_ > 0) {
            // The wait wakes at least every redraw interval so the bar keeps moving. The lock is
            // dropped around Draw so workers can end meanwhile.
            ended_.wait_for(lock, Progress::kRedrawInterval, [this] { return running_ == 0; });
            lock.unlock();
            progress_.Draw();
            lock.lock();
        }
        lock.unlock();
        SetInterruptAction({});
        progress_.Finish();
    }

    // What happened, told once every worker has ended.
    int Finish() {
        int saved = 0, failed = 0, neverReached = 0, notDone = 0;
        std::vector<const BatchInput*> notSaved;
        for (std::size_t i = 0; i < files_.size(); ++i) {
            const std::optional<FileResult>& result = results_[i];
            if (result && result->outcome.saved) {
                ++saved;
                continue;
            }
            notSaved.push_back(&files_[i]);
            // A file never taken, or cancelled, counts as not done rather than failed; both still
            // go on the list of files not saved.
            if (!result || result->outcome.cause == FailureCause::kCancelled) {
                ++notDone;
                continue;
            }
            ++failed;
            // Counted separately only for BatchStatus.
            if (NeverReached(result->outcome.cause)) ++neverReached;
        }
        // An interruption sets the status whatever the counts.
        int status = interrupted_.load() ? kInterruptedStatus : BatchStatus(saved, failed, neverReached);
        if (!command_.failedList.empty()) {
            const std::string list = FailedList(notSaved);
            if (!WriteWholeFile(Utf8ToNativePath(Utf8View(command_.failedList)), Bytes(list.begin(), list.end()))) {
                writer_.Error(ProblemLine("the list of files not saved cannot be written to \"" + command_.failedList + "\""));
                // A list that cannot be written turns full success into kSomeFailed; any other
                // status is kept.
                if (status == kAllDone) status = kSomeFailed;
            }
        }
        if (interrupted_.load()) {
            writer_.Error("Interrupted: " + std::to_string(saved) + " saved, " + std::to_string(failed) + " failed, " +
                          std::to_string(notDone) + " not processed.\n");
        } else {
            writer_.Error(Shown(BatchDoneCaption(saved, failed)) + "\n");
        }
        // The retry hint appears only when a list was asked for.
        if (!notSaved.empty() && !command_.failedList.empty()) {
            writer_.Error("The files not saved are listed in \"" + command_.failedList + "\"; retry them with --from.\n");
        }
        return status;
    }

private:
    int Running() {
        std::lock_guard lock(mutex_);
        return running_;
    }

    void Interrupt() {
        interrupted_.store(true);
        // The flag stops workers from taking new files; CancelWork ends the requests already under
        // way.
        state_.CancelWork();
        writer_.Error("Interrupted: stopping the requests under way (press Ctrl+C again to end at once).\n");
    }

    void Work() {
        for (;;) {
            if (interrupted_.load()) break;
            // fetch_add hands each index to exactly one worker. With 3 files the draws are 0, 1
            // and 2; the next draw, 3, ends that worker.
            const std::size_t index = next_.fetch_add(1);
            if (index >= files_.size()) break;
            Process(index);
        }
        std::lock_guard lock(mutex_);
        // Decremented and notified under the lock, so Run's wait predicate sees the new count.
        --running_;
        ended_.notify_all();
    }

    void Process(std::size_t index) {
        const Clock::time_point start = Clock::now();
        FileOutcome outcome;
        // A file larger than the memory budget allows fails without being read.
        if (TooLargeToHold(files_[index].path)) {
            outcome.cause = FailureCause::kFileTooLarge;
            outcome.reason = ShortCauseText(outcome.cause);
        } else {
            outcome = ProcessBatchFile(services_, state_, endpoint_, folders_[folderOf_[index]],
                                       static_cast<int>(index) + 1, BatchMemoryBudget());
            // When the read inside was refused for size, a failure is reported with the size cause
            // instead of the cause it came back with.
            if (ConsoleServices::ReadWasTooLarge() && !outcome.saved) {
                outcome.cause = FailureCause::kFileTooLarge;
                outcome.reason = ShortCauseText(outcome.cause);
            }
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        // Only the worker that drew this index writes the slot, so there is no lock; Finish reads
        // the slots after every worker has ended.
        results_[index] = FileResult{outcome, ms};
        Tell(index, outcome, ms);
    }

    bool TooLargeToHold(const NativePath& path) const {
        std::error_code error;
        const std::filesystem::path file = FsPath(NativePathToUtf8(path).Raw());
        // Only a regular file whose size could be read is judged too large; an error from either
        // call gives false, and the file is tried.
        return std::filesystem::is_regular_file(file, error) && std::filesystem::file_size(file, error) > largestFile_ &&
               !error;
    }

    std::string OutputOf(std::size_t index) const {
        // The output path is the file's folder joined with the input's last path component.
        return NativePathToUtf8(JoinPath(folders_[folderOf_[index]].directory, files_[index].path.AfterLastSeparator()))
            .Raw();
    }

    void Tell(std::size_t index, const FileOutcome& outcome, std::int64_t ms) {
        // One file at a time, so the lines come in the order of their counts.
        std::lock_guard lock(tellMutex_);
        const std::string path = NativePathToUtf8(files_[index].path).Raw();
        const bool cancelled = outcome.cause == FailureCause::kCancelled;
        const std::string reason = Shown(outcome.reason);
        if (command_.json) {
            JsonLine line;
            line.Add("path", path);
            if (outcome.saved) {
                line.Add("output", OutputOf(index));
            } else {
                line.AddNull("output");
            }
            line.Add("outcome", outcome.saved ? "saved" : cancelled ? "cancelled" : "failed")
                .Add("cause", CauseName(outcome.cause))
                .Add("message", reason)
                .Add("http_status", outcome.httpStatus)
                .Add("bytes", outcome.savedBytes)
                .Add("ms", ms)
                .Add("replaced", outcome.unrepresentable);
            writer_.Output(line.Line());
        }
        std::string replaced;
        if (outcome.unrepresentable > 0) {
            replaced.append(" (").append(std::to_string(outcome.unrepresentable)).append(" characters saved as \"?\")");
        }
        // Cancelled files are not counted as failures on the bar.
        progress_.ItemEnded(!outcome.saved && !cancelled);
        if (writer_.ErrorIsTerminal()) {
            // The person watching sees what went wrong as it happens, above the bar.
            if (!outcome.saved && !cancelled) writer_.Error("failed " + path + ": " + reason + "\n");
            if (outcome.saved && !replaced.empty()) writer_.Error("saved " + OutputOf(index) + replaced + "\n");
        } else if (!command_.json) {
            // Appended piece by piece: GCC 12 warns wrongly about a literal added to a temporary.
            std::string count = "[";
            // Done() already includes this file, so the third file of ten ends as "[3/10] saved
            // a.txt -> out/a.txt".
            count.append(std::to_string(progress_.Done())).append("/").append(std::to_string(files_.size())).append("] ");
            writer_.Error(count + (outcome.saved ? "saved " + path + " -> " + OutputOf(index) + replaced
                                                 : (cancelled ? "cancelled " : "failed ") + path + ": " + reason) +
                          "\n");
        }
    }

    const ConsoleCommand& command_;
    const Text endpoint_;
    ConsoleWriter& writer_;
    const std::vector<BatchInput> files_;
    const std::uint64_t largestFile_;
    ConsoleServices services_;
    ProcessState state_;
    Progress progress_;
    std::vector<BatchFiles> folders_;
    std::vector<std::size_t> folderOf_;
    std::vector<std::optional<FileResult>> results_;  // each written by the worker of its file
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> interrupted_{false};
    // Keeps whole outcome lines from interleaving between workers.
    std::mutex tellMutex_;
    // Guards running_ for the workers and for Run's wait on ended_.
    std::mutex mutex_;
    std::condition_variable ended_;
    int running_ = 0;
};

// The output folder and the sub-folders the files go to; false when one cannot be made.
bool MakeFolders(const ConsoleCommand& command, const std::vector<BatchInput>& files, ConsoleWriter& writer) {
    // The root folder comes first. A layout is added only when it differs from the one before it,
    // so repeated neighbours are made once; create_directories on a folder that already exists
    // reports no error.
    std::vector<std::string> layouts{""};
    for (const BatchInput& file : files) {
        if (file.layout != layouts.back()) layouts.push_back(file.layout);
    }
    for (const std::string& layout : layouts) {
        const std::filesystem::path folder =
            layout.empty() ? FsPath(command.outputFolder) : FsPath(command.outputFolder) / FsPath(layout);
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        // Also fails when the path exists but is not a directory, which ends the batch before
        // anything is sent.
        if (error || !std::filesystem::is_directory(folder)) {
            writer.Error(ProblemLine("batch: the output folder \"" + Utf8Of(folder) + "\" cannot be made" +
                                     (error ? ": " + error.message() : std::string())));
            return false;
        }
    }
    return true;
}

}  // namespace

int RunBatch(const ConsoleCommand& command, const Text& endpoint, ConsoleWriter& writer) {
    // One size limit from the memory budget serves both input collection and the per-file check in
    // the workers.
    const std::uint64_t largestFile = LargestFileWithin(BatchMemoryBudget());
    BatchInputs inputs =
        CollectBatchInputs(command.paths, command.fromList, command.recursive, command.outputFolder, largestFile);
    // Any problem in collecting the inputs stops the batch with kWrongUsage before anything is
    // sent.
    if (!inputs.problems.empty()) {
        for (const std::string& problem : inputs.problems) writer.Error(ProblemLine("batch: " + problem));
        writer.Error(ProblemLine("batch: nothing was sent"));
        return kWrongUsage;
    }
    if (!MakeFolders(command, inputs.files, writer)) return kWrongUsage;
    BatchRun run(command, endpoint, writer, std::move(inputs.files), largestFile);
    run.Run();
    return run.Finish();
}

}  // namespace seo::cli
