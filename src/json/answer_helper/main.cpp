// seo-answer-eval: evaluates one service answer that is not plain JSON and writes back only its
// value as JSON. It reads the answer from its standard input and writes to its standard output;
// it seals itself before it reads a byte of the answer, and the program that starts it sets its
// kernel limits and ends it at a deadline.
#include <charconv>
#include <cstdlib>
#include <new>
#include <string_view>

#include "encoding/code_page.h"
#include "json/answer_helper/side.h"
#include "json/answer_process.h"
#include "json/answer_value.h"

#ifdef SEO_ANSWER_HELPER_PROBES
// Only the tests' build of the helper has these: they note what the helper started with, and
// make the forbidden call an answer names.
namespace seo {
void NoteProbeFacts();
void MakeProbeCall(const Text& answer);
}  // namespace seo
#endif

namespace {

template <typename Number>
bool ReadNumber(std::string_view text, Number* number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *number);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

[[noreturn]] void OutOfMemory() { std::_Exit(seo::kAnswerHelperOutOfMemory); }

}  // namespace

int main(int argc, char** argv) {
    // Namespaces first: a change of credentials after it could undo what ties it to the program.
    seo::LeaveUsersNetwork();
    seo::TieHelperToProgram();
    std::set_new_handler(OutOfMemory);
    long long milliseconds = 0;
    std::size_t memoryBytes = 0;
    if (argc != 4 || !ReadNumber(argv[1], &milliseconds) || !ReadNumber(argv[2], &memoryBytes)) return 2;
    seo::ScriptLimits limits;
    limits.timePerCall = std::chrono::milliseconds(milliseconds);
    limits.memoryBytes = memoryBytes;

    // Whatever opens a file on first use (the code-page converters, the main thread's stack
    // bounds, the time zone) does so now: once sealed, the helper can open nothing.
    seo::Utf8ToAnsi(seo::AnsiToUtf8("\xD6\xD0"));
    seo::PrepareForSeal();
    seo::EvaluateAnswer("[0]", argv[3], limits);
#ifdef SEO_ANSWER_HELPER_PROBES
    seo::NoteProbeFacts();
#endif
    if (!seo::SealHelper()) return 2;
    // Sealed, the helper ends only by _Exit: a normal exit's handlers (the leak checker's
    // among them) would make calls the seal forbids.
    if (!seo::SayHelperStarted()) std::_Exit(2);
    seo::Text answer;
    if (!seo::ReadWholeAnswer(&answer)) std::_Exit(2);
#ifdef SEO_ANSWER_HELPER_PROBES
    seo::MakeProbeCall(answer);
#endif
    const seo::AnswerValue value = seo::EvaluateAnswer(answer, argv[3], limits);
    // Nothing is freed: the process ends at once.
    std::_Exit(seo::WriteWholeReply(seo::EncodeAnswerValue(value)) ? 0 : 2);
}
