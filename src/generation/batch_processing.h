#pragma once
// Batch processing: every imported file is uploaded by a worker thread of its own, all at
// once, and the service's text is saved under the same name in the chosen folder.
#include <memory>

#include "generation/memory_budget.h"
#include "generation/process_state.h"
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

// The body of one worker: the file at `index` (1-based) of the list as it stood at the click.
// The save directory is read after the request, as it holds then; when it is empty, or the
// service gave no text for a file that already exists, nothing is written. True when the
// service's text was saved.
bool ProcessBatchFile(WindowServices& window, const ProcessState& state, const Text& endpoint,
                      const NativePathArray& files, int index, MemoryBudget& budget);

// The budget every batch of the process shares: 1 GiB for the files, answers and documents
// its workers hold.
MemoryBudget& BatchMemoryBudget();

// The bytes after the last "/" of a native path; the whole path when it has none.
NativePath FileNameOfPath(const NativePath& path);

}  // namespace seo
