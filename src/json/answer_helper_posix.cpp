// seo-answer-eval: evaluates one service answer that is not plain JSON and writes back only its
// value as JSON. It reads the answer from its standard input and writes to its standard output;
// the program that starts it sets its kernel limits and ends it at a deadline.
#include <sys/prctl.h>
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "encoding/code_page.h"
#include "json/answer_process.h"
#include "json/answer_value.h"

namespace {

template <typename Number>
bool ReadNumber(std::string_view text, Number* number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *number);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

[[noreturn]] void OutOfMemory() { std::_Exit(seo::kAnswerHelperOutOfMemory); }

bool WriteAll(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(1, bytes.data() + done, bytes.size() - done);
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Ends with the program that started it, whatever it was doing.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    std::set_new_handler(OutOfMemory);
    long long milliseconds = 0;
    std::size_t memoryBytes = 0;
    if (argc != 4 || !ReadNumber(argv[1], &milliseconds) || !ReadNumber(argv[2], &memoryBytes)) return 2;
    seo::ScriptLimits limits;
    limits.timePerCall = std::chrono::milliseconds(milliseconds);
    limits.memoryBytes = memoryBytes;

    // Whatever opens a file on first use (the code-page converters, the main thread's stack
    // bounds) does so now: once started, the helper may open nothing.
    seo::Utf8ToAnsi(seo::AnsiToUtf8("\xD6\xD0"));
    seo::EvaluateAnswer("[0]", argv[3], limits);
    if (write(1, &seo::kAnswerHelperStarted, 1) != 1) return 2;
    seo::Text answer;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = read(0, buffer, sizeof buffer);
        if (got < 0) return 2;
        if (got == 0) break;
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    const seo::AnswerValue value = seo::EvaluateAnswer(answer, argv[3], limits);
    // Nothing is freed: the process ends at once.
    std::_Exit(WriteAll(seo::EncodeAnswerValue(value)) ? 0 : 2);
}
