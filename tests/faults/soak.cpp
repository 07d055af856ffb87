// The soak: one process runs 2,000 generation runs and 20 batches of 100 files against the
// stand-in service, twice over after a warm-up, and compares what it holds after each round.
// A leak in either flow grows with the work, so the second round would hold more than the first:
//  - memory as the allocator's bytes in use (not resident memory, which moves with what the
//    allocator caches and what the system reclaims), within a margin no leak of the flows'
//    own objects could stay under across thousands of runs;
//  - open descriptors, exactly, once the idle request handles, which keep their connections
//    open for the next request, have been closed (their sockets are counted and said apart).
// In the address-sanitizer build LeakSanitizer checks the process at its exit as well.
//   soak [generation runs] [batches] [files per batch]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "encoding/code_page.h"
#include "fault_support.h"
#include "generation/process_limits.h"
#include "generation/service_protocol.h"
#include "http/connection_pool.h"
#include "support/service_process.h"

namespace seo::faults {
namespace {

// Two thousand generation runs leaking 32 bytes each would hold 62.5 KiB more; rounds without
// a leak differ by a few KiB.
constexpr std::size_t kMemoryMargin = std::size_t{64} << 10;

struct Descriptors {
    int total = 0;
    int sockets = 0;
};

Descriptors CountDescriptors() {
    Descriptors counted;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ++counted.total;
        std::error_code unreadable;
        const std::string target = std::filesystem::read_symlink(it->path(), unreadable).string();
        if (target.rfind("socket:", 0) == 0) ++counted.sockets;
    }
    return counted;
}

Files BatchFiles(int count) {
    Files files;
    for (int i = 0; i < count; ++i) {
        files["file" + std::to_string(i) + ".txt"] =
            Utf8ToAnsi(Utf8View("我们的文章很重要，第" + std::to_string(i) + "篇\r\nsecond line"));
    }
    return files;
}

// Runs the work; false when a run did not come back as the service answered it.
bool Work(const Text& endpoint, int runs, int batches, int filesPerBatch) {
    const Text article = Utf8ToAnsi(u8"我们的文章很重要\r\n第二行内容");
    for (int i = 0; i < runs; ++i) {
        const GenerationOutcome outcome = RunGeneration(endpoint, article, "1");
        if (outcome.result.empty() || outcome.report.empty()) {
            std::fprintf(stderr, "soak: generation run %d came back empty\n", i);
            return false;
        }
    }
    const Files files = BatchFiles(filesPerBatch);
    for (int b = 0; b < batches; ++b) {
        const BatchOutcome outcome = RunBatch(endpoint, files);
        for (const auto& [name, bytes] : files) {
            const auto written = outcome.written.find(name);
            if (written == outcome.written.end() || written->second.empty()) {
                std::fprintf(stderr, "soak: batch %d left %s without a rewrite\n", b, name.c_str());
                return false;
            }
        }
    }
    return true;
}

struct Holdings {
    std::size_t allocated = 0;
    Descriptors descriptors;
    Descriptors pooled;  // what the idle request handles held until they were closed
    std::size_t pooledHandles = 0;
};

// A batch has ended once every worker's routine has, but each detached thread still frees what it
// held (its captures, its idle engine heaps) as it exits: the figures are read once they all have.
bool WaitForThreadsToEnd(int threadsAtStart) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (ThreadCount() > threadsAtStart) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

Holdings Measure(int threadsAtStart) {
    if (!WaitForThreadsToEnd(threadsAtStart)) std::fprintf(stderr, "soak: worker threads are still running\n");
    Holdings held;
    const Descriptors withPool = CountDescriptors();
    held.pooledHandles = ReleaseIdleConnections();
    held.descriptors = CountDescriptors();
    held.pooled = {withPool.total - held.descriptors.total, withPool.sockets - held.descriptors.sockets};
    held.allocated = AllocatedBytes();
    return held;
}

void Print(const char* when, const Holdings& held) {
    std::printf("soak: %-12s %9.3f MiB allocated, %d descriptors (%d sockets); the %zu idle request handles "
                "closed before counting held %d sockets\n",
                when, held.allocated / 1048576.0, held.descriptors.total, held.descriptors.sockets,
                held.pooledHandles, held.pooled.sockets);
}

int Soak(int runs, int batches, int filesPerBatch) {
    PrepareProcess();  // as the program does at start-up
    service_test::ServiceProcess service;
    if (service.Port() == 0) {
        std::fprintf(stderr, "soak: content-service did not start\n");
        return EXIT_FAILURE;
    }
    const Text endpoint = ServiceEndpointFor("127.0.0.1:" + std::to_string(service.Port()));
    const int threadsAtStart = ThreadCount();
    std::printf("soak: %d generation runs and %d batches of %d files a round\n", runs, batches, filesPerBatch);

    // Warm-up: the first engines, the handle pools filled by a batch's width, the allocator's
    // arenas of a hundred threads.
    if (!Work(endpoint, runs / 4, (batches + 1) / 2, filesPerBatch)) return EXIT_FAILURE;
    Print("warm-up", Measure(threadsAtStart));
    if (!Work(endpoint, runs, batches, filesPerBatch)) return EXIT_FAILURE;
    const Holdings first = Measure(threadsAtStart);
    Print("first round", first);
    if (!Work(endpoint, runs, batches, filesPerBatch)) return EXIT_FAILURE;
    const Holdings second = Measure(threadsAtStart);
    Print("second round", second);

    bool ok = true;
    const double growth = static_cast<double>(second.allocated) - static_cast<double>(first.allocated);
    std::printf("soak: the second round holds %+.1f KiB more than the first\n", growth / 1024.0);
    // Under a sanitizer the allocator is its own; LeakSanitizer does this job there.
    if (!UnderSanitizer() && second.allocated > first.allocated + kMemoryMargin) {
        std::fprintf(stderr, "soak: memory leaked: the second round holds %.1f KiB more than the first\n",
                     growth / 1024.0);
        ok = false;
    }
    if (second.descriptors.total != first.descriptors.total || second.descriptors.sockets != first.descriptors.sockets) {
        std::fprintf(stderr, "soak: descriptors leaked: %d (%d sockets) after the first round, %d (%d sockets) after the second\n",
                     first.descriptors.total, first.descriptors.sockets, second.descriptors.total,
                     second.descriptors.sockets);
        ok = false;
    }
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}

int Argument(int argc, char** argv, int index, int fallback) {
    return argc > index ? std::atoi(argv[index]) : fallback;
}

}  // namespace
}  // namespace seo::faults

int main(int argc, char** argv) {
    using seo::faults::Argument;
    return seo::faults::Soak(Argument(argc, argv, 1, 2000), Argument(argc, argv, 2, 20), Argument(argc, argv, 3, 100));
}
