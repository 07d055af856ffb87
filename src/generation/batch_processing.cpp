#include "generation/batch_processing.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>

#include "encoding/code_page.h"
#include "generation/batch_progress.h"
#include "generation/control_names.h"
#include "generation/selection_captions.h"
#include "generation/service_answer.h"
#include "generation/service_exchange.h"
#include "generation/service_protocol.h"
#include "generation/system_texts.h"
#include "json/json_document.h"
#include "text/text_ops.h"

namespace seo {
namespace {

// Files whose worker could not be started wait here; the batch's running workers take them
// on after their own file, so every file is processed even where threads run out. A worker
// leaves only when it finds the queue empty, under the same lock as the count of workers, so
// a file is never left behind with nobody to take it.
class PendingFiles {
public:
    void WorkerStarting() {
        std::lock_guard lock(mutex_);
        ++liveWorkers_;
    }
    void StartFailed(int index) {
        std::lock_guard lock(mutex_);
        --liveWorkers_;
        indexes_.push_back(index);
    }
    // The next waiting file, or false: then the caller is no longer counted as a worker.
    bool TakeOrLeave(int& index) {
        std::lock_guard lock(mutex_);
        if (indexes_.empty()) {
            --liveWorkers_;
            return false;
        }
        index = indexes_.front();
        indexes_.pop_front();
        return true;
    }
    // Files wait but no worker is left to take them.
    bool Orphaned() {
        std::lock_guard lock(mutex_);
        return liveWorkers_ == 0 && !indexes_.empty();
    }

private:
    std::mutex mutex_;
    int liveWorkers_ = 0;
    std::deque<int> indexes_;
};

constexpr std::size_t kBatchMemoryBudget = std::size_t{1} << 30;

bool ByIdentity(const FileIdentity& a, const FileIdentity& b) {
    return a.volume != b.volume ? a.volume < b.volume : a.file < b.file;
}

// What reading an answer holds at its peak: its bytes, the converted text, the engine's text
// and its heap while it decodes (about four times the text), and the rewritten text.
std::size_t AnswerRoom(std::size_t answerBytes) { return 7 * answerBytes + (std::size_t{1} << 20); }

// Before the answer is known: the file, its upload body and an answer of twice its size (a
// rewrite in UTF-8 with JSON escapes).
std::size_t RoomForFileBytes(std::size_t bytes) { return 2 * bytes + AnswerRoom(2 * bytes); }

// A file that cannot be measured here counts as empty.
std::size_t FileRoom(const NativePath& path) {
    std::error_code error;
    const std::uintmax_t size =
        std::filesystem::file_size(std::filesystem::path(NativePathToUtf8(path).Raw()), error);
    return RoomForFileBytes(error || size > SIZE_MAX / 32 ? 0 : static_cast<std::size_t>(size));
}

}  // namespace

bool InputFiles::Includes(const NativePath& path) const {
    const std::optional<FileIdentity> identity = IdentifyFile(path);
    if (!identity) return false;  // nothing there yet: it cannot be an input
    std::call_once(identified_, [this] {
        for (const NativePath& input : files_->Items()) {
            if (std::optional<FileIdentity> found = IdentifyFile(input)) identities_.push_back(*found);
        }
        std::sort(identities_.begin(), identities_.end(), ByIdentity);
    });
    return std::binary_search(identities_.begin(), identities_.end(), *identity, ByIdentity);
}

MemoryBudget& BatchMemoryBudget() {
    static MemoryBudget budget(kBatchMemoryBudget);
    return budget;
}

std::uint64_t LargestFileWithin(const MemoryBudget& budget) {
    // The room grows with the file: the largest that fits, by halving.
    std::size_t fits = 0;
    std::size_t over = budget.Budget() / 2 + 1;
    if (RoomForFileBytes(fits) > budget.Budget()) return 0;
    while (over - fits > 1) {
        const std::size_t middle = fits + (over - fits) / 2;
        (RoomForFileBytes(middle) <= budget.Budget() ? fits : over) = middle;
    }
    return fits;
}

NativePath FileNameOfPath(const NativePath& path) { return path.AfterLastSeparator(); }

namespace {

// The choice stays in sight until a run or a batch takes the line.
void ShowChoice(WindowServices& window, ProcessState& state, const Text& caption, const NativePath& path) {
    state.Status().SelectionShown();
    window.SetLabelCaption(control::kStatusLabel, caption);
    window.SetLabelPathHint(control::kStatusLabel, path);
}

}  // namespace

void OnImportFilesClicked(WindowServices& window, ProcessState& state) {
    NativePathArray files(window.ChooseFilesToOpen(texts::kOpenFilesTitle));
    const int count = files.Count();
    state.SetImportedFiles(std::move(files));
    ShowChoice(window, state, FilesChosenCaption(count), NativePath());
}

void OnChooseSaveDirClicked(WindowServices& window, ProcessState& state) {
    const NativePath folder = window.ChooseFolder(texts::kChooseFolderInstruction);
    state.SetSaveDirectory(folder);
    ShowChoice(window, state, SaveFolderCaption(folder), folder);
}

FileOutcome ProcessBatchFile(WindowServices& window, const ProcessState& state, const Text& endpoint,
                             const BatchFiles& batch, int index, MemoryBudget& budget) {
    const NativePath path = batch.inputs->Paths().At(index);
    // Workers whose files do not fit beside the others' wait here rather than fail.
    MemoryBudget::Hold room = budget.Take(FileRoom(path));
    JsonDocument document = JsonDocument::Create();
    const NativePath name = FileNameOfPath(path);
    // The service sees the name in code page 936; the saved file keeps the native one.
    const Bytes body = BuildUploadBody(Utf8ToAnsi(NativePathToUtf8(name)), window.ReadWholeFile(path));
    ExchangeControl exchange = state.Exchange();
    // The answer's room is taken as it arrives, so a huge answer waits for room like a huge file.
    exchange.reserveAnswer = [&room, uploadBytes = body.size()](std::size_t answerBytes) {
        room.Resize(2 * uploadBytes + answerBytes);
    };
    const HttpResponse response = UploadRequest(endpoint, body, exchange);
    room.Resize(2 * body.size() + AnswerRoom(response.body.size()));
    const ServiceAnswer answer = ReadServiceAnswer(response, document);
    document.Destroy();
    // An answer that is script can give a value far larger than itself: the value counts.
    const std::size_t valueBytes = answer.text.size() + answer.report.size();
    if (valueBytes > response.body.size()) room.Resize(2 * body.size() + AnswerRoom(valueBytes));

    FileOutcome outcome;
    outcome.cause = answer.cause;
    outcome.httpStatus = answer.httpStatus;
    if (!answer.Ok()) {
        outcome.reason = ServiceAnswerReason(answer);
        return outcome;
    }
    // An empty folder here means the user cancelled the browser meanwhile: joining it would
    // write at the root of the file system.
    const NativePath directory = batch.directory.Empty() ? state.SaveDirectory() : batch.directory;
    if (directory.Empty()) {
        outcome.cause = FailureCause::kSaveFailed;
        outcome.reason = ShortCauseText(outcome.cause);
        return outcome;
    }
    const NativePath outPath = JoinPath(directory, name);
    // Saving into the folder the articles came from would leave the user without them.
    if (batch.inputs->Includes(outPath)) {
        outcome.cause = FailureCause::kOverwritesInput;
        outcome.reason = ShortCauseText(outcome.cause);
        return outcome;
    }
    outcome.saved = window.WriteWholeFile(outPath, TextToBytes(answer.text));
    if (!outcome.saved) {
        outcome.cause = FailureCause::kSaveFailed;
        outcome.reason = ShortCauseText(outcome.cause);
        return outcome;
    }
    outcome.unrepresentable = answer.unrepresentable;
    outcome.savedBytes = answer.text.size();
    return outcome;
}

namespace {

void StartBatch(WindowServices& window, ProcessState& state, const Text& endpoint, BatchFiles batch,
                MemoryBudget& budget) {
    const int count = batch.inputs->Paths().Count();
    if (count == 0) return;
    auto pending = std::make_shared<PendingFiles>();
    const std::shared_ptr<BatchProgress> progress =
        BatchProgress::Start(window, state.Status(), count, batch.directory.Empty() ? state.SaveDirectory() : batch.directory);
    auto shared = std::make_shared<const BatchFiles>(std::move(batch));
    // index 0: no file of its own, only the waiting ones.
    const auto worker = [&window, &state, &budget, endpoint, shared, pending, progress](int index) {
        return [&window, &state, &budget, endpoint, shared, pending, progress, index] {
            const auto process = [&](int file) {
                progress->FileDone(shared->inputs->Paths().At(file),
                                   ProcessBatchFile(window, state, endpoint, *shared, file, budget));
            };
            if (index > 0) process(index);
            for (int next = 0; pending->TakeOrLeave(next);) process(next);
        };
    };
    for (int index = 1; index <= count; ++index) {
        pending->WorkerStarting();
        if (!window.StartThread(worker(index))) pending->StartFailed(index);
    }
    if (!pending->Orphaned()) return;
    pending->WorkerStarting();
    if (window.StartThread(worker(0))) return;
    // Not one more thread can be had: take the files on here rather than lose them.
    worker(0)();
}

}  // namespace

void OnBatchProcessClicked(WindowServices& window, ProcessState& state, const Text& endpoint) {
    OnBatchProcessClicked(window, state, endpoint, BatchMemoryBudget());
}

void OnBatchProcessClicked(WindowServices& window, ProcessState& state, const Text& endpoint,
                           MemoryBudget& budget) {
    if (state.SaveDirectory().Empty()) {
        window.ShowMessage(texts::kSaveDirectoryEmpty);
        return;
    }
    StartBatch(window, state, endpoint, BatchFiles{std::make_shared<const InputFiles>(state.ImportedFiles()), NativePath()},
               budget);
}

void RetryBatchFiles(WindowServices& window, ProcessState& state, const Text& endpoint,
                     std::vector<NativePath> files, const NativePath& directory, MemoryBudget& budget) {
    StartBatch(window, state, endpoint,
               BatchFiles{std::make_shared<const InputFiles>(std::make_shared<const NativePathArray>(std::move(files))),
                          directory},
               budget);
}

}  // namespace seo
