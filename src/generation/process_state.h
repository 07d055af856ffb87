#pragma once
// The two items of process-wide state that the batch shares between the window and its workers.
// Written by the window's thread only; readers get copies, so a worker never sees a value that
// the window thread (or the exit routine) has released in the meantime.
#include <memory>
#include <mutex>

#include "text/native_path.h"

namespace seo {

class ProcessState {
public:
    ProcessState() : importedFiles_(std::make_shared<const NativePathArray>()) {}

    NativePath SaveDirectory() const;
    void SetSaveDirectory(NativePath directory);

    // A snapshot: it stays valid however often the list is replaced afterwards.
    std::shared_ptr<const NativePathArray> ImportedFiles() const;
    void SetImportedFiles(NativePathArray files);

    // Window thread. Batches are numbered as they start; the status label follows the newest.
    int StartBatch();
    int LatestBatch() const;

    // Back to the empty state of start-up.
    void Release();

private:
    mutable std::mutex mutex_;
    NativePath saveDirectory_;
    std::shared_ptr<const NativePathArray> importedFiles_;
    int latestBatch_ = 0;
};

}  // namespace seo
