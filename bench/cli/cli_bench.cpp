// The console program's batch, measured as a user meets it: from the command to its exit, a
// batch of N files of 4 KiB against the stand-in service on loopback, beside the floor the
// window's batch benchmark uses, measured in the same run: the same N uploads sent at once by a
// bare libcurl multi loop (bench/support). Medians of 5 rounds, the two sides taking turns.
// Every file the console program wrote is checked against the service's answer.
// Usage: cli_bench [--files N] [--jobs N]...   (each --jobs adds a figure; default: the
//        program's own default and 0, every file at once)
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "encoding/code_page.h"
#include "generation/service_exchange.h"
#include "generation/service_protocol.h"
#include "json/json_document.h"
#include "support/child_process.h"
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
namespace fs = std::filesystem;

constexpr int kRounds = 5;

// The console program from its start to its end; its exit status through `status`.
double ConsoleSeconds(const std::vector<std::string>& arguments, int& status) {
    const auto start = Clock::now();
    test::ChildProcess child(SEO_CLI_BINARY, arguments, test::ChildProcess::Stream::kDiscard,
                             test::ChildProcess::Stream::kDiscard);
    status = test::ChildProcess::ExitCode(child.Wait(std::chrono::seconds(600)));
    return SecondsSince(start);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::vector<int> JobCounts(int argc, char** argv) {
    std::vector<int> jobs;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--jobs") jobs.push_back(std::atoi(argv[i + 1]));
    }
    return jobs.empty() ? std::vector<int>{-1, 0} : jobs;
}

int FilesArgument(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--files") return std::atoi(argv[i + 1]);
    }
    return 1000;
}

}  // namespace
}  // namespace seo

int main(int argc, char** argv) {
    using namespace seo;
    const int files = FilesArgument(argc, argv);
    curl_global_init(CURL_GLOBAL_ALL);
    service_test::ServiceProcess service({"--threads", "12000", "--backlog", "16384"});
    if (service.Port() == 0) {
        std::fprintf(stderr, "content-service did not start\n");
        return 1;
    }
    const std::string address = "127.0.0.1:" + std::to_string(service.Port());
    const Text endpoint = ServiceEndpointFor(address);

    const fs::path root = fs::temp_directory_path() / ("cli-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "in");
    std::vector<Bytes> bodies;
    for (int i = 0; i < files; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        const Text content = SampleText(4096, i);
        std::ofstream(root / "in" / name, std::ios::binary) << content;
        bodies.push_back(BuildUploadBody(name, TextToBytes(content)));
    }
    // The service starts its workers as connections need them: warm it once for both sides.
    MultiUploadSeconds(endpoint, bodies);

    int failures = 0;
    for (const int jobs : JobCounts(argc, argv)) {
        std::vector<double> console, floors;
        for (int round = 0; round < kRounds; ++round) {
            fs::remove_all(root / "out");
            std::vector<std::string> arguments{"--service", address, "batch", "--out", (root / "out").string()};
            if (jobs >= 0) arguments.insert(arguments.end(), {"--jobs", std::to_string(jobs)});
            arguments.push_back((root / "in").string());
            int status = -1;
            console.push_back(ConsoleSeconds(arguments, status));
            if (status != 0) {
                std::fprintf(stderr, "the console program ended with %d\n", status);
                ++failures;
            }
            floors.push_back(MultiUploadSeconds(endpoint, bodies));
        }
        // Every file holds what the service answers for it.
        int wrong = 0;
        for (int i = 0; i < files; ++i) {
            JsonDocument document = JsonDocument::Create();
            ReadServiceResponse(UploadExchange(endpoint, bodies[static_cast<std::size_t>(i)]), document);
            const Text expected = document.GetText("str");
            document.Destroy();
            if (expected.empty() || ReadFile(root / "out" / ("f" + std::to_string(i) + ".txt")) != expected) ++wrong;
        }
        failures += wrong;
        const double ours = Median(console);
        const double floor = Median(floors);
        std::printf("console batch of %d files (%s): %.3f s from start to exit, libcurl multi floor %.3f s, ratio %.2f; "
                    "wrong files %d\n",
                    files, jobs < 0 ? "--jobs by default" : ("--jobs " + std::to_string(jobs)).c_str(), ours, floor,
                    ours / floor, wrong);
    }
    fs::remove_all(root);
    return failures == 0 ? 0 : 1;
}
