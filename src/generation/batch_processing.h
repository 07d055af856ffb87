#pragma once
// Batch processing: every imported file is uploaded by a worker thread of its own, all at
// once, and the service's text is saved under the same name in the chosen folder.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "generation/batch_progress.h"
#include "generation/memory_budget.h"
#include "generation/process_state.h"
#include "generation/whole_file.h"
#include "generation/window_services.h"

namespace seo {

// Window thread. A cancelled dialog empties the list or the folder.
void OnImportFilesClicked(WindowServices& window, ProcessState& state);
void OnChooseSaveDirClicked(WindowServices& window, ProcessState& state);

// Window thread. Starts one worker per imported file and returns without waiting for them;
// the status label follows the batch (see BatchProgress). The window and the state must
// outlive every worker (the program keeps both until it ends).
// Workers take room in `budget` for what their file and its answer hold, and wait for it.
void OnBatchProcessClicked(WindowServices& window, ProcessState& state, const Text& endpoint);
void OnBatchProcessClicked(WindowServices& window, ProcessState& state, const Text& endpoint,
                           MemoryBudget& budget);

// Window thread: uploads the given files again, as a batch of their own, into `directory`.
void RetryBatchFiles(WindowServices& window, ProcessState& state, const Text& endpoint,
                     std::vector<NativePath> files, const NativePath& directory, MemoryBudget& budget);

// Which files a batch reads, so that no output replaces one of them: looked up once, by the
// first worker that saves a file.
class InputFiles {
public:
    explicit InputFiles(std::shared_ptr<const NativePathArray> files) : files_(std::move(files)) {}
    const NativePathArray& Paths() const { return *files_; }
    // Whether the path leads to one of the batch's own files.
    bool Includes(const NativePath& path) const;

private:
    std::shared_ptr<const NativePathArray> files_;
    mutable std::once_flag identified_;
    mutable std::vector<FileIdentity> identities_;  // sorted
};

// The files of one batch and where they go.
struct BatchFiles {
    std::shared_ptr<const InputFiles> inputs;
    // Empty: the save directory as it holds once each file's answer is in.
    NativePath directory;
};

// The body of one worker: the file at `index` (1-based) of the batch's list. When the save
// directory is empty by then, the service gave no text, or the output would replace one of the
// batch's own files, nothing is written and an earlier file of that name stays as it was.
FileOutcome ProcessBatchFile(WindowServices& window, const ProcessState& state, const Text& endpoint,
                             const BatchFiles& batch, int index, MemoryBudget& budget);

// The budget every batch of the process shares: 1 GiB for the files, answers and documents
// its workers hold.
MemoryBudget& BatchMemoryBudget();

// The largest file whose room (the file, its upload and the answer it may bring) fits in the
// budget at all; a larger one could only run alone, past the budget.
std::uint64_t LargestFileWithin(const MemoryBudget& budget);

// The bytes after the last "/" of a native path; the whole path when it has none.
NativePath FileNameOfPath(const NativePath& path);

}  // namespace seo
