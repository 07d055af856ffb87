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

ExchangeControl ProcessState::Exchange() const {
    std::lock_guard lock(mutex_);
    return ExchangeControl{.limits = limits_, .cancel = &cancelled_};
}

void ProcessState::SetExchangeLimits(const ExchangeLimits& limits) {
    std::lock_guard lock(mutex_);
    limits_ = limits;
}

void ProcessState::Release() {
    CancelWork();
    std::lock_guard lock(mutex_);
    saveDirectory_ = NativePath();
    importedFiles_ = std::make_shared<const NativePathArray>();
}

}  // namespace seo
