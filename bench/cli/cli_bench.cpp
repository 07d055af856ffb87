// The console program's batch, measured as a user meets it: from the command to its exit, a
// batch of N files of 4 KiB against the stand-in service on loopback, beside the floor the
// window's batch benchmark uses, measured in the same run: the same N uploads sent at once by a
// bare libcurl multi loop of this program's own. Medians of 5 rounds, the two sides taking turns.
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

namespace seo {
namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kRounds = 5;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

Text SampleText(std::size_t bytes, int seed) {
    // Mixed code page 936 and ASCII, with line breaks, as an article would be.
    const Text pieces[] = {Utf8ToAnsi(u8"我们的文章很重要，"), "SEO content ", Utf8ToAnsi(u8"原创内容生成。"), "\r\n",
                           std::to_string(seed) + " "};
    Text text;
    for (std::size_t i = 0; text.size() < bytes; ++i) text += pieces[(i * 7 + seed) % 5];
    return text.substr(0, bytes);
}

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// The floor: every upload at once through one libcurl multi handle, with the header lines the
// program sends.
double MultiUploadSeconds(const Text& endpoint, const std::vector<Bytes>& bodies) {
    CURLM* multi = curl_multi_init();
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type:multipart/form-data; boundary=----WebKitFormBoundaryB7BfOcAAFtzC33eK");
    headers = curl_slist_append(headers, "Accept: */*");
    headers = curl_slist_append(headers, ("Referer: " + endpoint).c_str());
    headers = curl_slist_append(headers, "Accept-Language: zh-cn");
    headers = curl_slist_append(headers, "Expect:");
    std::vector<CURL*> handles;
    const auto start = Clock::now();
    for (const Bytes& body : bodies) {
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, endpoint.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Discard);
        curl_multi_add_handle(multi, easy);
        handles.push_back(easy);
    }
    int running = 1;
    while (running) {
        curl_multi_perform(multi, &running);
        if (running) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    const double seconds = SecondsSince(start);
    for (CURL* easy : handles) {
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
    }
    curl_slist_free_all(headers);
    curl_multi_cleanup(multi);
    return seconds;
}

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
