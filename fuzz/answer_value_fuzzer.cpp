// The answer helper's reply, read as the program reads it. The helper runs the service's script,
// so its reply may be anything. Whatever the bytes: decoding gives a value or nothing, never an
// exception; a value it gives travels through the encoder and back unchanged; and the value's
// JSON, put into a document's instance as a document puts it there, leaves the variable holding
// a value the engine's own encoder writes back as a fixed point (numbers within an ulp or two),
// or null.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "json/answer_value.h"
#include "json/document_expressions.h"
#include "json/script_engine.h"

namespace {

using seo::AnswerValue;
using seo::ScriptEngine;
using seo::ScriptFailure;

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "answer_value_fuzzer: %s\n", what);
    std::abort();
}

void Check(bool condition, const char* what) {
    if (!condition) Broken(what);
}

bool Same(const AnswerValue& a, const AnswerValue& b) {
    return a.failure == b.failure && a.message.Raw() == b.message.Raw() && a.json.Raw() == b.json.Raw();
}

// A short time per call keeps the fuzzer fast; the memory is enough for any input it makes.
seo::ScriptLimits FuzzLimits() {
    seo::ScriptLimits limits;
    limits.timePerCall = std::chrono::milliseconds(500);
    limits.memoryBytes = std::size_t{64} << 20;
    return limits;
}

const seo::Text kName = "da";

// The variable as a document holds it after taking `value` from the helper: declared null,
// then given the value's JSON. One long-lived instance per use keeps the fuzzer fast; the
// declaration sets the variable anew each time.
ScriptEngine& DocumentHolding(int use, const AnswerValue& value, bool* assigned) {
    static std::shared_ptr<ScriptEngine> engines[2] = {ScriptEngine::Create(FuzzLimits()),
                                                        ScriptEngine::Create(FuzzLimits())};
    ScriptEngine& engine = *engines[use];
    engine.SetLanguage("JavaScript");
    engine.Eval(seo::Declaration(seo::DeclarationForm::kNull, kName));
    if (value.failure != ScriptFailure::kNone) engine.RecordFailureElsewhere(value.failure, value.message);
    *assigned = engine.AssignJsonValue(kName, value.json);
    return engine;
}

// What the engine's encoder writes for the variable; absent when the encoding failed.
std::optional<std::string> EncodedVariable(ScriptEngine& engine) {
    seo::Utf8Text json;
    if (!engine.EncodeGlobal(kName, &json)) return std::nullopt;
    return std::move(json).Raw();
}

bool StartsNumber(char c) { return c == '-' || (c >= '0' && c <= '9'); }

// The engine's encoder writes JSON whose numbers do not always read back exactly: a decimal
// exactly halfway between two doubles may come back as the other one, a unit in the last place
// away. Two encodings are alike when they are the same text but for numbers that close.
bool SameJson(std::string_view a, std::string_view b) {
    bool inString = false;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (!inString && StartsNumber(a[i]) && StartsNumber(b[j])) {
            double x = 0;
            double y = 0;
            const auto [endA, errorA] = std::from_chars(a.data() + i, a.data() + a.size(), x);
            const auto [endB, errorB] = std::from_chars(b.data() + j, b.data() + b.size(), y);
            if (errorA != std::errc() || errorB != std::errc()) return false;
            if (std::fabs(x - y) > 4 * std::numeric_limits<double>::epsilon() * std::fabs(x)) return false;
            i = static_cast<std::size_t>(endA - a.data());
            j = static_cast<std::size_t>(endB - b.data());
            continue;
        }
        if (a[i] != b[j]) return false;
        if (a[i] == '"') inString = !inString;
        if (inString && a[i] == '\\') {  // the escaped character goes as it is
            if (++i == a.size() || ++j == b.size() || a[i] != b[j]) return false;
        }
        ++i;
        ++j;
    }
    return i == a.size() && j == b.size();
}

void CheckDocument(const AnswerValue& value) {
    bool assigned = false;
    const std::optional<std::string> held = EncodedVariable(DocumentHolding(0, value, &assigned));
    if (!assigned) {
        // JSON the engine cannot read leaves the declaration's null.
        Check(held && *held == "null", "a refused value left something other than null");
        return;
    }
    if (value.failure != ScriptFailure::kNone) Check(held && *held == "null", "a failure left a value");
    // A value too deep for the encoder may fail to encode; one that encodes reads back alike.
    if (!held) return;
    AnswerValue again;
    again.json = seo::Utf8Text(*held);
    bool assignedAgain = false;
    ScriptEngine& second = DocumentHolding(1, again, &assignedAgain);
    Check(assignedAgain, "the encoder's JSON was refused");
    const std::optional<std::string> heldAgain = EncodedVariable(second);
    Check(heldAgain && SameJson(*heldAgain, *held), "the encoder's JSON read back as another value");
}

// A value made from the same bytes travels to the parent unchanged, or is refused there when
// its JSON holds bytes the engine's encoder could not have written.
void CheckAnyValueTravels(std::string_view bytes) {
    if (bytes.empty()) return;
    constexpr ScriptFailure kFailures[] = {ScriptFailure::kNone,      ScriptFailure::kScriptError,
                                           ScriptFailure::kRefused,   ScriptFailure::kTimeLimit,
                                           ScriptFailure::kMemoryLimit, ScriptFailure::kStackLimit};
    AnswerValue value;
    value.failure = kFailures[static_cast<unsigned char>(bytes[0]) % std::size(kFailures)];
    bytes.remove_prefix(1);
    const std::size_t split = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % (bytes.size() + 1);
    value.message = seo::Utf8Text(std::string(bytes.substr(0, split)));
    if (value.failure == ScriptFailure::kNone) value.json = seo::Utf8Text(std::string(bytes.substr(split)));
    const std::optional<AnswerValue> back = seo::DecodeAnswerValue(seo::EncodeAnswerValue(value));
    if (back) {
        Check(Same(*back, value), "a value did not survive its encoding");
        return;
    }
    // ASCII the encoder can always have written.
    const std::string& json = value.json.Raw();
    Check(std::any_of(json.begin(), json.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }),
          "a value in ASCII was refused");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    try {
        CheckAnyValueTravels(reply);
        const std::optional<AnswerValue> value = seo::DecodeAnswerValue(reply);
        if (!value) return 0;
        if (value->failure != ScriptFailure::kNone) Check(value->json.Raw() == "null", "a failure carries a value");

        const std::string encoded = seo::EncodeAnswerValue(*value);
        const std::optional<AnswerValue> back = seo::DecodeAnswerValue(encoded);
        Check(back && Same(*back, *value), "a decoded value did not travel back unchanged");
        Check(seo::EncodeAnswerValue(*back) == encoded, "the encoding of a value is not stable");
        // Only the spelling of the length may differ (leading zeros); what follows is the reply's.
        const std::size_t lineEnd = reply.find('\n');
        Check(value->message.Raw() == reply.substr(lineEnd + 1, value->message.Raw().size()),
              "the message is not the reply's");
        if (value->failure == ScriptFailure::kNone) {
            Check(value->json.Raw() == reply.substr(lineEnd + 1 + value->message.Raw().size()),
                  "the JSON is not the rest of the reply");
        }

        CheckDocument(*value);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "answer_value_fuzzer: %s\n", e.what());
        Broken("a reply raised an exception");
    }
    return 0;
}
