// The cost of reading one service answer through a JSON document as the program reads it
// (its string members come from the text while the answer waits to be decoded), and when it
// is decoded at once, against the engine's own JSON decode of the same text on a warm heap,
// for an answer of raw characters and for the same answer with every character beyond ASCII
// written as a \u escape, as web services write them;
// how long each hostile answer holds its thread under the production limits; a script answer
// through the answer helper; and the memory a live document holds.
//
//   build/bench/json/json_bench
//   build/bench/json/json_bench --benchmark_filter='Reads(Escaped)?Answer(DecodedAtOnce)?/|Baseline'
//
// The per-cycle median is reported as the counter median_us. Heaps are reused between
// documents on a thread, so the first cycle costs what BM_DocumentReadsAnswerOnNewHeap does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "duktape.h"
#include "encoding/code_page.h"
#include "json/json_document.h"

namespace seo {
namespace {

// A rewrite answer's line: Chinese text with a backslash-n line break.
const Text kArticleLine = "\xD5\xE2\xCA\xC7\xD2\xBB\xB6\xCE\xB1\xBB\xB8\xC4\xD0\xB4\xB5\xC4\xCE\xC4\xD5\xC2"
                          "\xA3\xAC\xD3\xC3\xC0\xB4\xB2\xE2\xCA\xD4 SEO content rewrite test.\\n";
const Text kReport = "\xD4\xAD\xB4\xB4\xB6\xC8 87%";

// About 10 KB: the shape of a rewrite answer, the line repeated.
Text AnswerOfLines(const Text& line, const Text& report) {
    Text article;
    while (article.size() < 10000) article += line;
    return "{\"str\":\"" + article + "\",\"ck\":\"" + report + "\"}";
}

Text ServiceAnswer() { return AnswerOfLines(kArticleLine, kReport); }

// JSON string text as a web service's encoder writes it: every character beyond ASCII as a
// \u escape (a pair of them beyond the Basic Multilingual Plane), and every slash escaped.
Text EscapedAsAWebServiceWrites(const Text& text) {
    const std::string utf8 = AnsiToUtf8(text).Raw();
    Text escaped;
    const auto escape = [&escaped](unsigned unit) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "\\u%04x", unit);
        escaped += digits;
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            escaped += lead == '/' ? "\\/" : Text(1, static_cast<char>(lead));
            ++i;
            continue;
        }
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        unsigned code = lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        if (code > 0xFFFF) {
            escape(0xD800 + ((code - 0x10000) >> 10));
            escape(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            escape(code);
        }
        i += length;
    }
    return escaped;
}

// The same answer as a web service writes it, about 10 KB as well.
Text EscapedServiceAnswer() {
    return AnswerOfLines(EscapedAsAWebServiceWrites(kArticleLine), EscapedAsAWebServiceWrites(kReport));
}

class CycleTimer {
public:
    void Start() { start_ = std::chrono::steady_clock::now(); }
    void Stop() {
        samples_.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start_).count());
    }
    void Report(benchmark::State& state) {
        if (samples_.empty()) return;
        std::nth_element(samples_.begin(), samples_.begin() + samples_.size() / 2, samples_.end());
        state.counters["median_us"] = samples_[samples_.size() / 2];
    }

private:
    std::chrono::steady_clock::time_point start_;
    std::vector<double> samples_;
};

// One cycle per iteration: create, Parse, read both members (then `afterReads`, if given), end.
void MeasureCycles(benchmark::State& state, const Text& answer, const ScriptLimits& limits,
                   void (*afterReads)(JsonDocument&) = nullptr) {
    CycleTimer timer;
    for (auto _ : state) {
        timer.Start();
        JsonDocument document = JsonDocument::Create(limits);
        document.Parse(answer);
        Text str = document.GetText("str");
        Text ck = document.GetText("ck");
        if (afterReads != nullptr) afterReads(document);
        document.Destroy();
        timer.Stop();
        benchmark::DoNotOptimize(str);
        benchmark::DoNotOptimize(ck);
    }
    timer.Report(state);
}

void BM_DocumentReadsAnswer(benchmark::State& state) { MeasureCycles(state, ServiceAnswer(), ScriptLimits()); }
BENCHMARK(BM_DocumentReadsAnswer)->MinTime(2.0);

// The same cycle when the answer is decoded at once (as one too large to wait is) and both
// members are read from the engine: a memory cap with no room to spare keeps it from waiting.
void BM_DocumentReadsAnswerDecodedAtOnce(benchmark::State& state) {
    ScriptLimits limits;
    limits.memoryBytes = std::size_t{1} << 20;
    MeasureCycles(state, ServiceAnswer(), limits);
}
BENCHMARK(BM_DocumentReadsAnswerDecodedAtOnce)->MinTime(2.0);

// The same cycle when no heap can be reused (as on a batch thread that reads one answer): a
// statement that is not a plain read keeps each instance from going back to the pool.
void BM_DocumentReadsAnswerOnNewHeap(benchmark::State& state) {
    MeasureCycles(state, ServiceAnswer(), ScriptLimits(), [](JsonDocument& document) { document.engine->Eval("0;"); });
}
BENCHMARK(BM_DocumentReadsAnswerOnNewHeap)->MinTime(2.0);

// The same answer as script (in parentheses, so not plain JSON): evaluated in the answer
// helper process, whose value comes back as JSON.
void BM_DocumentReadsScriptAnswer(benchmark::State& state) {
    MeasureCycles(state, "(" + ServiceAnswer() + ")", ScriptLimits());
}
BENCHMARK(BM_DocumentReadsScriptAnswer)->MinTime(2.0);

// The cycles on the answer as a web service writes it (every character beyond ASCII a \u
// escape): waiting, and decoded at once.
void BM_DocumentReadsEscapedAnswer(benchmark::State& state) {
    MeasureCycles(state, EscapedServiceAnswer(), ScriptLimits());
}
BENCHMARK(BM_DocumentReadsEscapedAnswer)->MinTime(2.0);

void BM_DocumentReadsEscapedAnswerDecodedAtOnce(benchmark::State& state) {
    ScriptLimits limits;
    limits.memoryBytes = std::size_t{1} << 20;
    MeasureCycles(state, EscapedServiceAnswer(), limits);
}
BENCHMARK(BM_DocumentReadsEscapedAnswerDecodedAtOnce)->MinTime(2.0);

// The floor: the engine's own JSON decode of the same (UTF-8) text on a heap that exists.
void MeasureEngineJsonDecode(benchmark::State& state, const Text& answer) {
    const Utf8Text utf8 = AnsiToUtf8(answer);
    duk_context* context = duk_create_heap_default();
    CycleTimer timer;
    for (auto _ : state) {
        timer.Start();
        duk_push_lstring(context, utf8.Raw().data(), utf8.Raw().size());
        duk_json_decode(context, -1);
        duk_pop(context);
        timer.Stop();
    }
    timer.Report(state);
    state.counters["answer_bytes"] = static_cast<double>(answer.size());
    duk_destroy_heap(context);
}

void BM_BaselineEngineJsonDecode(benchmark::State& state) { MeasureEngineJsonDecode(state, ServiceAnswer()); }
BENCHMARK(BM_BaselineEngineJsonDecode)->MinTime(2.0);

void BM_BaselineEngineJsonDecodeEscaped(benchmark::State& state) {
    MeasureEngineJsonDecode(state, EscapedServiceAnswer());
}
BENCHMARK(BM_BaselineEngineJsonDecodeEscaped)->MinTime(2.0);

// The engine's heap while the answer waits as text (answer_bytes more), and once decoded.
void BM_LiveDocumentMemory(benchmark::State& state) {
    const Text answer = ServiceAnswer();
    std::size_t waiting = 0;
    std::size_t decoded = 0;
    for (auto _ : state) {
        JsonDocument document = JsonDocument::Create();
        document.Parse(answer);
        waiting = document.engine->MemoryInUse();
        document.HasMember("str");
        decoded = document.engine->MemoryInUse();
    }
    state.counters["heap_bytes"] = static_cast<double>(waiting);
    state.counters["answer_bytes"] = static_cast<double>(answer.size());
    state.counters["heap_bytes_decoded"] = static_cast<double>(decoded);
}
BENCHMARK(BM_LiveDocumentMemory)->Iterations(10);

Text Nested(int depth, const char* open, const char* close) {
    Text text;
    for (int i = 0; i < depth; ++i) text += open;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

// How long each hostile answer holds Parse under the production limits.
void BM_HostileAnswerStopped(benchmark::State& state, Text answer) {
    bool parsed = false;
    for (auto _ : state) {
        JsonDocument document = JsonDocument::Create();
        parsed = document.Parse(answer);
        const ScriptFailureCounts& counts = document.engine->FailureCounts();
        state.counters["time_limit"] = counts.timeLimit;
        state.counters["memory_limit"] = counts.memoryLimit;
        state.counters["stack_limit"] = counts.stackLimit;
        state.counters["script_error"] = counts.scriptError;
    }
    state.counters["parsed"] = parsed;
}
BENCHMARK_CAPTURE(BM_HostileAnswerStopped, endless_loop, Text("(function(){while(1){}})()"))
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileAnswerStopped, endless_recursion, Text("(function f(){return f()})()"))
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileAnswerStopped, recursion_that_catches, Text("(function f(){try{f()}catch(e){f()}})()"))
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileAnswerStopped, unbounded_allocation,
                  Text("(function(){var a=[];for(;;){a.push(new Array(65536).join('x'))}})()"))
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileAnswerStopped, repeat_1e9, Text("'x'.repeat(1e9)"))
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileAnswerStopped, regexp_backtracking, Text("/(a+)+b/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa')"))
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileAnswerStopped, sparse_join_3e7, Text("Array(3e7).join()"))
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileAnswerStopped, sparse_join_4e9, Text("Array(4e9).join()"))
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileAnswerStopped, nested_brackets_1e5, Nested(100000, "[", "]"))
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileAnswerStopped, nested_parentheses_1e5, Nested(100000, "(", ")"))
    ->Iterations(1)->Unit(benchmark::kMillisecond);
// A built-in that loops in native code: ended by the answer helper's deadline.
BENCHMARK_CAPTURE(BM_HostileAnswerStopped, index_of_2e6,
                  Text("(function(){var a='a'.repeat(2e6),b='a'.repeat(1e6)+'b';return a.indexOf(b)})()"))
    ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace seo

BENCHMARK_MAIN();
