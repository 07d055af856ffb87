#include "generation/process_state.h"

namespace seo {

NativePath ProcessState::SaveDirectory() const {
    std::lock_guard lock(mutex_);
    return saveDirectory_;
}

void ProcessState::SetSaveDirectory(NativePath directory) {
    std::lock_guard lock(mutex_);
    saveDirectory_ = std::move(directory);
}

std::shared_ptr<const NativePathArray> ProcessState::ImportedFiles() const {
    std::lock_guard lock(mutex_);
    return importedFiles_;
}

void ProcessState::SetImportedFiles(NativePathArray files) {
    auto replacement = std::make_shared<const NativePathArray>(std::move(files));
    std::lock_guard lock(mutex_);
    importedFiles_ = std::move(replacement);
}

int ProcessState::StartBatch() {
    std::lock_guard lock(mutex_);
    return ++latestBatch_;
}

int ProcessState::LatestBatch() const {
    std::lock_guard lock(mutex_);
    return latestBatch_;
}

void ProcessState::Release() {
    std::lock_guard lock(mutex_);
    saveDirectory_ = NativePath();
    importedFiles_ = std::make_shared<const NativePathArray>();
}

}  // namespace seo
