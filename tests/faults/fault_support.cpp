/*
 * Drives the window's two flows on a recording fake window and gathers what they leave behind,
 * plus small process helpers. RunGeneration fills the article and pass-count boxes, presses
 * generate, waits for the work, then reads back the boxes, caption and message count. RunBatch
 * writes the inputs to a fresh folder, queues the dialog answers that the import and save-folder
 * clicks consume, runs the batch, and then sorts the output folder's entries into known outputs
 * and strays.
 */
#include "fault_support.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "generation/article_generation.h"
#include "generation/batch_processing.h"
#include "generation/control_names.h"
#include "generation/process_state.h"
#include "generation/status_details.h"
#include "support/fake_window_services.h"
#include "support/flow_test_support.h"

namespace seo::faults {

GenerationOutcome RunGeneration(const Text& endpoint, const Text& article, const Text& passes) {
    testing::FakeWindowServices window;
    ProcessState state;
    window.SetText(control::kSourceBox, article);
    window.SetText(control::kPassCountBox, passes);
    OnGenerateClicked(window, state, endpoint);
    // The results are read only after the run's work has finished.
    window.FinishWork();
    return {window.TextOf(control::kResultBox), window.TextOf(control::kReportBox),
            window.TextOf(control::kStatusLabel), window.messages.size()};
}

BatchOutcome RunBatch(const Text& endpoint, const Files& files) {
    testing::TemporaryFolder in, out;
    std::vector<NativePath> paths;
    for (const auto& [name, bytes] : files) {
        in.Write(name, bytes);
        paths.push_back(in.NativeFile(name));
    }
    BatchOutcome outcome;
    {
        testing::FakeWindowServices window;
        ProcessState state;
        // Queued before the clicks: import takes the file answer, then choosing the save folder
        // takes the folder answer.
        window.fileDialogAnswers.push_back(paths);
        window.folderDialogAnswers.push_back(out.NativeFolder());
        OnImportFilesClicked(window, state);
        OnChooseSaveDirClicked(window, state);
        OnBatchProcessClicked(window, state, endpoint);
        window.FinishWork();
        outcome.messages = window.messages.size();
        OnStatusClicked(window, state, endpoint);  // the failed files' details, if any
        for (const BatchReport& report : window.batchReports) {
            for (const FileProblem& problem : report.failed) {
                outcome.failures[FileNameOfPath(problem.path).Raw()] = problem.reason;
            }
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(out.Path())) {
        const std::string name = entry.path().filename().string();
        // Any entry whose name is not an input name counts as stray.
        if (files.count(name)) {
            outcome.written[name] = out.Read(name);
        } else {
            outcome.strayEntries.push_back(name);
        }
    }
    return outcome;
}

Files ThreeFiles() {
    return {
        {"a.txt", "\xCE\xD2\xC3\xC7\xB5\xC4\xCE\xC4\xD5\xC2"},  // 我们的文章
        {"b.txt", "second file\r\nwith two lines"},
        {"c.txt", ""},
    };
}

int CountEntries(const char* folder) {
    int count = 0;
    std::error_code error;
    // The error_code overloads never throw: an unopenable folder counts 0, and a failed step stops
    // with the count so far.
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ++count;
    }
    return count;
}

bool UnderSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

}  // namespace seo::faults
