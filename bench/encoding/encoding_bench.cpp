// Throughput of the payload encoders against the libraries they sit on, called directly
// on the same bytes in the same run. Prints the ratios after Google Benchmark's own table.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <openssl/evp.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "encoding/base64.h"
#include "encoding/code_page.h"
#include "encoding/digest.h"

namespace {

// Code page 936 text, about two thirds of its bytes Chinese, in short lines; every
// character is assigned, so the direct calls never stop early.
std::string MixedText(std::size_t size) {
    // These words are mixed in after each run of two-byte characters; the last entry ends the line
    // with CR LF.
    static const char* const kWords[] = {"the ", "service ", "rewrites ", "article ", "2024 ", "SEO, ", "\r\n"};
    std::string text;
    text.reserve(size);
    std::uint32_t state = 12345;
    // A fixed linear congruential generator makes the text identical on every run. Shifting off
    // the low 8 bits drops its least random bits.
    auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };
    for (;;) {
        // Each piece is 24 two-byte characters (48 bytes) plus two words of up to 9 bytes, so at
        // most 66 bytes.
        std::string piece;
        for (int i = 0; i < 24; ++i) {  // level-one characters: leads B0..D6, trails A1..FE
            piece += static_cast<char>(0xB0 + next() % 39);
            piece += static_cast<char>(0xA1 + next() % 94);
        }
        piece += kWords[next() % 7];
        piece += kWords[next() % 7];
        // Only whole pieces are added, so no two-byte character is split at the end. Whatever size
        // is left is padded with ASCII spaces.
        if (text.size() + piece.size() > size) break;
        text += piece;
    }
    text.resize(size, ' ');
    return text;
}

// Keeps one text per size for the whole process, so every benchmark of a size reads the same bytes
// and building them is never timed. std::map nodes don't move, so returned references stay valid
// as new sizes are added.
const std::string& Ansi(std::size_t size) {
    static std::map<std::size_t, std::string> texts;
    auto it = texts.find(size);
    if (it == texts.end()) it = texts.emplace(size, MixedText(size)).first;
    return it->second;
}

// The UTF-8 form comes from the project's own converter applied to the same code-page text, and
// both conversion directions read it.
const seo::Utf8Text& Utf8(std::size_t size) {
    static std::map<std::size_t, seo::Utf8Text> texts;
    auto it = texts.find(size);
    if (it == texts.end()) it = texts.emplace(size, seo::AnsiToUtf8(Ansi(size))).first;
    return it->second;
}

void Base64Encode(benchmark::State& state) {
    const std::string& text = Ansi(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(seo::Base64Encode(text.data(), text.size()));
    // Every benchmark counts input bytes, so a routine and its baseline are rated on the same
    // amount of work.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void EvpEncodeBlock(benchmark::State& state) {
    const std::string& text = Ansi(static_cast<std::size_t>(state.range(0)));
    // EVP_EncodeBlock writes 4 characters for each started group of 3 bytes, plus a terminating
    // NUL: 65536 bytes need 4 * 21846 + 1 = 87385.
    std::vector<unsigned char> out(4 * ((text.size() + 2) / 3) + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                                 static_cast<int>(text.size())));
        // ClobberMemory keeps the writes into out from being treated as dead, since only the
        // returned length is otherwise used.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void Md5Hex(benchmark::State& state) {
    const std::string& text = Ansi(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(seo::Md5Hex(text.data(), text.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void EvpMd5(benchmark::State& state) {
    const std::string& text = Ansi(static_cast<std::size_t>(state.range(0)));
    // EVP_MAX_MD_SIZE fits any digest; MD5 fills 16 bytes of it and sets length.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void AnsiToUtf8(benchmark::State& state) {
    const std::string& text = Ansi(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(seo::AnsiToUtf8(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void Utf8ToAnsi(benchmark::State& state) {
    const seo::Utf8Text& text = Utf8(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(seo::Utf8ToAnsi(text));
    // Counted on the UTF-8 input, as IconvToAnsi is, so both sides of the ratio rest on the same
    // byte count.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.Raw().size()));
}

// iconv on one open descriptor into a buffer that already has the result's size.
void IconvDirect(benchmark::State& state, const std::string& input, std::size_t outputSize, const char* to,
                 const char* from) {
    // One descriptor serves every iteration, so opening it stays out of the timed loop.
    iconv_t cd = iconv_open(to, from);
    std::vector<char> out(outputSize);
    for (auto _ : state) {
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char* outPos = out.data();
        std::size_t outLeft = out.size();
        // A call with null input resets the shift state, so each iteration starts as if on a fresh
        // descriptor.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(iconv(cd, &in, &inLeft, &outPos, &outLeft));
        benchmark::ClobberMemory();
        // Leftover input means iconv stopped early. The run is then reported as an error, and
        // RatioReporter leaves it out.
        if (inLeft != 0) state.SkipWithError("iconv stopped early");
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void IconvToUtf8(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    // The buffer takes exactly the size the project's converter produced, so one iconv call has to
    // convert the whole input.
    IconvDirect(state, Ansi(size), Utf8(size).Raw().size(), "UTF-8", "CP936");
}

void IconvToAnsi(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    // Converting back gives the original code-page text, whose size is the benchmark argument
    // itself.
    IconvDirect(state, Utf8(size).Raw(), size, "CP936", "UTF-8");
}

// These are 64 KiB and 1 MiB. Each benchmark name gets a /65536 or /1048576 suffix, which
// PrintRatios rebuilds to look runs up.
constexpr std::int64_t kSmall = 64 << 10;
constexpr std::int64_t kLarge = 1 << 20;

BENCHMARK(Base64Encode)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(EvpEncodeBlock)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(Md5Hex)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(EvpMd5)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(AnsiToUtf8)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(IconvToUtf8)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(Utf8ToAnsi)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(IconvToAnsi)->Arg(kSmall)->Arg(kLarge);

// Keeps each run's throughput so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // The base class prints its table first. Errored runs and aggregate rows are skipped, so each
    // name keeps an iteration throughput; with repetitions, the last one is kept.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            // bytes_per_second is the counter that SetBytesProcessed produces.
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end()) throughput_[run.benchmark_name()] = it->second.value;
        }
    }

    void PrintRatios() const {
        struct Pair {
            const char* ours;
            const char* baseline;
            double target;
        };
        // Each project routine is paired with its library baseline and the ratio it is meant to
        // reach. The target is only printed and never changes the exit status.
        const Pair pairs[] = {{"Base64Encode", "EvpEncodeBlock", 0.7},
                              {"Md5Hex", "EvpMd5", 0.95},
                              {"AnsiToUtf8", "IconvToUtf8", 0.9},
                              {"Utf8ToAnsi", "IconvToAnsi", 0.9}};
        std::printf("\n%-14s %-16s %8s %10s %10s %7s %7s\n", "routine", "baseline", "size", "MB/s", "base MB/s",
                    "ratio", "target");
        for (const Pair& pair : pairs) {
            for (const std::int64_t size : {kSmall, kLarge}) {
                std::string suffix = std::to_string(size);
                suffix.insert(suffix.begin(), '/');
                const auto ours = throughput_.find(std::string(pair.ours).append(suffix));
                const auto base = throughput_.find(std::string(pair.baseline).append(suffix));
                // A pair with either side filtered out or failed prints no line.
                if (ours == throughput_.end() || base == throughput_.end()) continue;
                // A ratio above 1 means the project routine moved more bytes per second than its
                // baseline.
                std::printf("%-14s %-16s %8s %10.0f %10.0f %7.2f %7.2f\n", pair.ours, pair.baseline,
                            size == kSmall ? "64KiB" : "1MiB", ours->second / 1e6, base->second / 1e6,
                            ours->second / base->second, pair.target);
            }
        }
    }

private:
    std::map<std::string, double> throughput_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows. Any argument left over is reported and ends the
    // program with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
