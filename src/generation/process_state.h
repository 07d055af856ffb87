#pragma once
// The process-wide state: the two items the batch shares between the window and its workers,
// the status label's board, the bounds on exchanges with the service, and the flag that stops
// them when the program ends. The save directory and the file list are written by the window's
// thread only; readers get copies, so a worker never sees a value that the window thread (or the
// exit routine) has released in the meantime.
#include <atomic>
#include <memory>
#include <mutex>

#include "generation/service_exchange.h"
#include "generation/status_board.h"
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

    // Window thread only.
    StatusBoard& Status() { return status_; }

    // Any thread: the bounds and the cancel flag every exchange of the flows is given.
    ExchangeControl Exchange() const;
    void SetExchangeLimits(const ExchangeLimits& limits);
    // Running exchanges stop and no new one gets through: the program is ending.
    void CancelWork() { cancelled_.store(true); }

    // Back to the empty state of start-up; running exchanges are stopped.
    void Release();

private:
    mutable std::mutex mutex_;
    NativePath saveDirectory_;
    std::shared_ptr<const NativePathArray> importedFiles_;
    ExchangeLimits limits_;
    std::atomic<bool> cancelled_{false};
    StatusBoard status_;
};

}  // namespace seo
