#pragma once
// What the flows need of their front end, for a console: no window (its calls do nothing), the
// program's worker threads, and whole-file reads bounded by the size a batch can hold.
#include <cstdint>

#include "generation/window_services.h"

namespace seo::cli {

class ConsoleServices : public WindowServices {
public:
    explicit ConsoleServices(std::uint64_t largestFile) : largestFile_(largestFile) {}

    void SetLabelCaption(std::string_view, const Text&) override {}
    Text GetEditText(std::string_view) override { return {}; }
    void SetEditText(std::string_view, const Text&) override {}
    void SetButtonEnabled(std::string_view, bool) override {}
    void ShowMessage(const Text&) override {}
    std::vector<NativePath> ChooseFilesToOpen(const Text&) override { return {}; }
    NativePath ChooseFolder(const Text&) override { return {}; }
    bool ShowBatchReport(const BatchReport&) override { return false; }
    bool PumpingWait(std::optional<std::int32_t>, std::int32_t) override { return true; }
    void OpenAddress(const Text&) override {}
    bool StartThread(std::function<void()> routine) override;
    void PostToWindow(int, std::function<void()>) override {}

    // As the window reads a file (empty bytes for one that cannot be read), but a file that
    // grew past the largest a batch can hold since it was measured is not held either: it reads
    // as empty, and ReadWasTooLarge tells the calling thread so.
    Bytes ReadWholeFile(const NativePath& path) override;
    static bool ReadWasTooLarge();

private:
    const std::uint64_t largestFile_;
};

}  // namespace seo::cli
