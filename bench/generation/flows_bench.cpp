// Whole-flow figures against the stand-in service on loopback, each beside its floor measured
// in the same run:
//   batch       N files of 4 KiB: click to last file written, against the same N uploads sent
//               at once by the libcurl multi loop in bench/support (medians of 5 rounds);
//   big batch   10,000 files: every one written with the service's answer;
//   generation  a 100-pass run of a 10 KB article, time per pass, against a bare libcurl loop
//               posting the same 100 bodies.
//   large batch (only when asked for) N files whose answers are about 32 MiB each: every one
//               written right, and the peak resident memory beside the batch memory budget.
//   huge answers (only when asked for) answers of N bytes (say a gibibyte), sent as fast as
//               loopback allows: a generation run and a batch of six files, each ended at the
//               answer limit; the peak resident memory beside the answer's size, and the batch's
//               most held beside its memory budget.
//   script batch N files of 4 KiB whose answers are script, so each goes through the answer
//               helper: every one written right, the most helpers at once beside the machine's
//               cores, against the same batch answered in plain JSON.
// Usage: flows_bench [--files N] [--big-files N] [--passes N] [--large-files N] [--script-files N]
//                    [--huge-answer-bytes N]
//        (0 skips a part)
#include <curl/curl.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "encoding/code_page.h"
#include "generation/article_generation.h"
#include "generation/batch_processing.h"
#include "generation/control_names.h"
#include "generation/process_limits.h"
#include "generation/service_exchange.h"
#include "generation/service_protocol.h"
#include "generation/thread_start.h"
#include "json/answer_process.h"
#include "json/json_document.h"
#include "support/service_process.h"
#include "text/text_ops.h"
#include "upload_floor.h"

namespace seo {
namespace {

using bench::Clock;
using bench::Median;
using bench::MultiUploadSeconds;
using bench::SampleText;
using bench::SecondsSince;

constexpr int kRounds = 5;

// The peak resident memory counts from here on.
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

// The window as the flows see it, without a display: boxes in a map, real threads that are
// counted so the benchmark knows when the last file is written, and posted routines run by
// the waiting thread when they fall due, as the window's loop would.
class BenchWindow : public WindowServices {
public:
    void SetLabelCaption(std::string_view, const Text&) override {}
    Text GetEditText(std::string_view control) override { return texts_[std::string(control)]; }
    void SetEditText(std::string_view control, const Text& text) override { texts_[std::string(control)] = text; }
    void SetButtonEnabled(std::string_view, bool) override {}
    bool ShowBatchReport(const BatchReport&) override { return false; }
    void ShowMessage(const Text&) override {}
    std::vector<NativePath> ChooseFilesToOpen(const Text&) override { return files; }
    NativePath ChooseFolder(const Text&) override { return folder; }
    bool PumpingWait(std::optional<std::int32_t>, std::int32_t) override { return true; }
    void OpenAddress(const Text&) override {}
    bool StartThread(std::function<void()> routine) override {
        running_.fetch_add(1);
        const bool started = StartDetachedThread([this, routine = std::move(routine)] {
            routine();
            std::lock_guard lock(mutex_);
            if (running_.fetch_sub(1) == 1) idle_.notify_all();
        });
        if (!started) running_.fetch_sub(1);
        return started;
    }
    void PostToWindow(int delayMilliseconds, std::function<void()> routine) override {
        std::lock_guard lock(mutex_);
        posted_.emplace(Clock::now() + std::chrono::milliseconds(delayMilliseconds), std::move(routine));
        idle_.notify_all();
    }
    void WaitForWorkers() {
        std::unique_lock lock(mutex_);
        for (;;) {
            const auto due = [this] { return !posted_.empty() && posted_.begin()->first <= Clock::now(); };
            if (posted_.empty()) {
                idle_.wait(lock, [this] { return running_.load() == 0 || !posted_.empty(); });
            } else {
                idle_.wait_until(lock, posted_.begin()->first, [&] { return running_.load() == 0 || due(); });
            }
            if (running_.load() == 0) return;
            RunDue(lock);
        }
    }
    // What falls due after the last worker ended: the batch's last draw.
    void RunPosted() {
        std::unique_lock lock(mutex_);
        while (!posted_.empty()) {
            auto routine = std::move(posted_.begin()->second);
            posted_.erase(posted_.begin());
            lock.unlock();
            routine();
            lock.lock();
        }
    }

    std::vector<NativePath> files;
    NativePath folder;

private:
    void RunDue(std::unique_lock<std::mutex>& lock) {
        while (!posted_.empty() && posted_.begin()->first <= Clock::now()) {
            auto routine = std::move(posted_.begin()->second);
            posted_.erase(posted_.begin());
            lock.unlock();
            routine();
            lock.lock();
        }
    }

    std::map<std::string, Text> texts_;
    std::multimap<Clock::time_point, std::function<void()>> posted_;
    std::atomic<int> running_{0};
    std::mutex mutex_;
    std::condition_variable idle_;
};

struct BatchFigures {
    double ours = 0;
    double floor = 0;
    long peakKiB = 0;
    int wrong = 0;
    std::size_t answerBytes = 0;  // the largest answer
    int unchecked = 0;            // files whose check request got no answer
};

Bytes UploadOf(const std::filesystem::path& file, const std::string& name) {
    std::ifstream in(file.string(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return BuildUploadBody(name, TextToBytes(bytes.str()));
}

BatchFigures RunBatch(const Text& endpoint, int count, bool measureFloor, std::size_t fileBytes = 4096) {
    const auto root = std::filesystem::temp_directory_path() / ("flows-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "in");
    std::filesystem::create_directories(root / "out");
    BenchWindow window;
    std::vector<Bytes> bodies;
    for (int i = 0; i < count; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        const Text content = SampleText(fileBytes, i);
        std::ofstream((root / "in" / name).string(), std::ios::binary) << content;
        window.files.push_back(NativePath((root / "in" / name).string()));
        // Large files are not all held at once here: their bodies are built again when checked.
        if (measureFloor) bodies.push_back(BuildUploadBody(name, TextToBytes(content)));
    }
    window.folder = NativePath((root / "out").string());
    ProcessState state;
    OnImportFilesClicked(window, state);
    OnChooseSaveDirClicked(window, state);

    BatchFigures figures;
    // The service starts its workers as connections need them: warm it once for both sides.
    // Then the two sides take turns, and each figure is the median of its rounds.
    if (measureFloor) MultiUploadSeconds(endpoint, bodies);
    std::vector<double> ours, floors;
    for (int round = 0; round < (measureFloor ? kRounds : 1); ++round) {
        const auto start = Clock::now();
        OnBatchProcessClicked(window, state, endpoint);
        window.WaitForWorkers();
        ours.push_back(SecondsSince(start));
        window.RunPosted();
        if (measureFloor) floors.push_back(MultiUploadSeconds(endpoint, bodies));
    }
    figures.ours = Median(ours);
    figures.floor = floors.empty() ? 0 : Median(floors);
    figures.peakKiB = PeakResidentKiB();

    // Every file holds what the service answers for it.
    for (int i = 0; i < count; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        const Bytes answer = UploadExchange(endpoint, measureFloor ? bodies[i] : UploadOf(root / "in" / name, name));
        figures.answerBytes = std::max(figures.answerBytes, answer.size());
        JsonDocument document = JsonDocument::Create();
        ReadServiceResponse(answer, document);
        const Text expected = document.GetText("str");
        document.Destroy();
        std::ifstream saved((root / "out" / ("f" + std::to_string(i) + ".txt")).string(), std::ios::binary);
        std::ostringstream bytes;
        bytes << saved.rdbuf();
        // An empty answer to the check itself (a failed request) is told apart from a wrong file.
        if (expected.empty()) {
            ++figures.unchecked;
        } else if (bytes.str() != expected) {
            ++figures.wrong;
            // Where it differs tells a cut or shifted text from a changed character.
            const std::string saved = bytes.str();
            const auto at = std::mismatch(saved.begin(), saved.end(), expected.begin(), expected.end()).first;
            std::fprintf(stderr, "%s: saved %zu bytes, the service answers %zu; first difference at byte %td\n",
                         name.c_str(), saved.size(), expected.size(), at - saved.begin());
        }
    }
    std::filesystem::remove_all(root);
    return figures;
}

struct GenerationFigures {
    double oursPerPass = 0;
    double floorPerPass = 0;
    Text result;
};

GenerationFigures RunGeneration(const Text& endpoint, int passes) {
    const Text article = SampleText(10 * 1024, 1);
    BenchWindow window;
    window.SetEditText(control::kSourceBox, article);
    window.SetEditText(control::kPassCountBox, std::to_string(passes));
    GenerationFigures figures;
    ProcessState state;
    auto start = Clock::now();
    OnGenerateClicked(window, state, endpoint);
    window.WaitForWorkers();
    window.RunPosted();
    figures.oursPerPass = SecondsSince(start) / passes;
    figures.result = window.GetEditText(control::kResultBox);

    // The same chain of bodies, built beforehand, then posted by a bare loop.
    std::vector<Text> bodies;
    Text source = FoldLineBreaks(article);
    for (int pass = 0; pass < passes; ++pass) {
        const Text payload = EncodePayload(source);
        bodies.push_back(BuildRewriteBody(payload, SignPayload(payload)));
        JsonDocument document = JsonDocument::Create();
        ReadServiceResponse(RewriteExchange(endpoint, bodies.back()), document);
        source = document.GetText("str");
        document.Destroy();
    }
    CURL* easy = curl_easy_init();
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Accept: */*");
    headers = curl_slist_append(headers, ("Referer: " + endpoint).c_str());
    headers = curl_slist_append(headers, "Accept-Language: zh-cn");
    headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
    std::string sink;
    start = Clock::now();
    for (const Text& body : bodies) {
        curl_easy_setopt(easy, CURLOPT_URL, endpoint.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, bench::KeepAnswer);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
        curl_easy_perform(easy);
    }
    figures.floorPerPass = SecondsSince(start) / passes;
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    return figures;
}

int ArgumentOr(int argc, char** argv, const std::string& name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == name) return std::atoi(argv[i + 1]);
    }
    return fallback;
}

}  // namespace
}  // namespace seo

namespace seo {
namespace {

// A run and a batch of six files against answers far past the limit.
int RunHugeAnswers(long long answerBytes) {
    service_test::ServiceProcess huge({"--fault", "huge", "--huge-bytes", std::to_string(answerBytes)});
    if (huge.Port() == 0) {
        std::fprintf(stderr, "content-service did not start\n");
        return 1;
    }
    const Text endpoint = "http://127.0.0.1:" + std::to_string(huge.Port()) + "/api.php";
    int failures = 0;
    {
        BenchWindow window;
        ProcessState state;
        window.SetEditText(control::kSourceBox, "article");
        window.SetEditText(control::kPassCountBox, "1");
        ResetPeakResident();
        const long before = PeakResidentKiB();
        OnGenerateClicked(window, state, endpoint);
        window.WaitForWorkers();
        window.RunPosted();
        const long peak = PeakResidentKiB();
        const bool cutOff = window.GetEditText(control::kResultBox).empty();
        std::printf("generation run against an answer of %.0f MiB: peak RSS %.1f MiB (%.1f MiB at the start), "
                    "ratio to the answer %.3f; ended failed: %s\n",
                    answerBytes / 1048576.0, peak / 1024.0, before / 1024.0, peak * 1024.0 / answerBytes,
                    cutOff ? "yes" : "NO");
        if (!cutOff) ++failures;
    }
    {
        const std::filesystem::path root = std::filesystem::temp_directory_path() / "flows_bench_huge";
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "in");
        std::filesystem::create_directories(root / "out");
        BenchWindow window;
        ProcessState state;
        for (int i = 0; i < 6; ++i) {
            const std::filesystem::path file = root / "in" / ("f" + std::to_string(i) + ".txt");
            std::ofstream(file) << "article " << i;
            window.files.push_back(NativePath(file.string()));
        }
        window.folder = NativePath((root / "out").string());
        MemoryBudget budget(BatchMemoryBudget().Budget());
        OnImportFilesClicked(window, state);
        OnChooseSaveDirClicked(window, state);
        ResetPeakResident();
        OnBatchProcessClicked(window, state, endpoint, budget);
        window.WaitForWorkers();
        window.RunPosted();
        const long peak = PeakResidentKiB();
        const bool nothingWritten = std::filesystem::is_empty(root / "out");
        std::printf("batch of 6 files against answers of %.0f MiB: most held %.1f MiB of the %.0f MiB budget (ratio "
                    "%.3f), peak RSS %.1f MiB (ratio to the budget %.3f); nothing written: %s\n",
                    answerBytes / 1048576.0, budget.PeakHeld() / 1048576.0, budget.Budget() / 1048576.0,
                    static_cast<double>(budget.PeakHeld()) / budget.Budget(), peak / 1024.0,
                    peak * 1024.0 / budget.Budget(), nothingWritten ? "yes" : "NO");
        if (!nothingWritten || budget.PeakHeld() > budget.Budget()) ++failures;
        std::filesystem::remove_all(root);
    }
    return failures;
}

}  // namespace
}  // namespace seo

int main(int argc, char** argv) {
    using namespace seo;
    const int files = ArgumentOr(argc, argv, "--files", 1000);
    const int bigFiles = ArgumentOr(argc, argv, "--big-files", 10000);
    const int passes = ArgumentOr(argc, argv, "--passes", 100);
    const int largeFiles = ArgumentOr(argc, argv, "--large-files", 0);
    const int scriptFiles = ArgumentOr(argc, argv, "--script-files", 1000);
    const long long hugeAnswerBytes = ArgumentOr(argc, argv, "--huge-answer-bytes", 0);
    PrepareProcess();  // as the program does at start-up
    if (hugeAnswerBytes > 0) {
        // Alone in its process, so the peak resident memory is its own.
        return RunHugeAnswers(hugeAnswerBytes) == 0 ? 0 : 1;
    }
    curl_global_init(CURL_GLOBAL_ALL);
    service_test::ServiceProcess service({"--threads", "12000", "--backlog", "16384"});
    if (service.Port() == 0) {
        std::fprintf(stderr, "content-service did not start\n");
        return 1;
    }
    const Text endpoint = "http://127.0.0.1:" + std::to_string(service.Port()) + "/api.php";
    int failures = 0;

    if (files > 0) {
        const BatchFigures batch = RunBatch(endpoint, files, true);
        std::printf("batch of %d files: ours %.3f s, libcurl multi floor %.3f s, ratio %.2f; peak RSS %.1f MiB; "
                    "wrong files %d\n",
                    files, batch.ours, batch.floor, batch.ours / batch.floor, batch.peakKiB / 1024.0,
                    batch.wrong + batch.unchecked);
        failures += batch.wrong + batch.unchecked;
    }
    if (bigFiles > 0) {
        const BatchFigures big = RunBatch(endpoint, bigFiles, false);
        std::printf("batch of %d files: ours %.3f s; wrong files %d\n", bigFiles, big.ours, big.wrong + big.unchecked);
        failures += big.wrong + big.unchecked;
    }
    if (largeFiles > 0) {
        // Files of about 23 MiB, whose answers (UTF-8, JSON escapes) are about 32 MiB each.
        const BatchFigures large = RunBatch(endpoint, largeFiles, false, std::size_t{23} << 20);
        std::printf("batch of %d files with answers of %.1f MiB: ours %.3f s; peak RSS %.1f MiB (budget %.0f MiB, "
                    "ratio %.2f); wrong files %d, unchecked %d\n",
                    largeFiles, large.answerBytes / 1048576.0, large.ours, large.peakKiB / 1024.0,
                    BatchMemoryBudget().Budget() / 1048576.0,
                    large.peakKiB * 1024.0 / static_cast<double>(BatchMemoryBudget().Budget()), large.wrong,
                    large.unchecked);
        failures += large.wrong + large.unchecked;
    }
    if (scriptFiles > 0) {
        service_test::ServiceProcess scriptService({"--threads", "12000", "--backlog", "16384", "--fault", "script"});
        if (scriptService.Port() == 0) {
            std::fprintf(stderr, "content-service did not start\n");
            return 1;
        }
        const Text scriptEndpoint = "http://127.0.0.1:" + std::to_string(scriptService.Port()) + "/api.php";
        const BatchFigures plain = RunBatch(endpoint, scriptFiles, false);
        const BatchFigures script = RunBatch(scriptEndpoint, scriptFiles, false);
        std::printf("batch of %d files answered as script: ours %.3f s (%.2f ms a file), the same answered as plain "
                    "JSON %.3f s, ratio %.2f; answer helpers at once at most %zu (cores %zu, running after %zu); "
                    "wrong files %d\n",
                    scriptFiles, script.ours, script.ours * 1e3 / scriptFiles, plain.ours, script.ours / plain.ours,
                    AnswerHelpersPeak(), AnswerHelperSlots(), AnswerHelpersRunning(), script.wrong + script.unchecked);
        failures += script.wrong + script.unchecked + plain.wrong + plain.unchecked;
        if (AnswerHelpersPeak() > AnswerHelperSlots()) ++failures;
    }
    if (passes > 0) {
        const GenerationFigures generation = RunGeneration(endpoint, passes);
        std::printf("generation of %d passes over 10 KB: ours %.3f ms per pass, bare libcurl loop %.3f ms per pass, "
                    "ratio %.2f\n",
                    passes, generation.oursPerPass * 1e3, generation.floorPerPass * 1e3,
                    generation.oursPerPass / generation.floorPerPass);
        if (generation.result.empty()) ++failures;
    }
    return failures == 0 ? 0 : 1;
}
