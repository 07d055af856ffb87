#include "json/answer_value.h"

#include <charconv>

#include "json/document_expressions.h"
#include "json/json_prelude.h"

namespace seo {
namespace {

constexpr ScriptFailure kFailures[] = {
    ScriptFailure::kNone,      ScriptFailure::kScriptError, ScriptFailure::kRefused,
    ScriptFailure::kTimeLimit, ScriptFailure::kMemoryLimit, ScriptFailure::kStackLimit,
};

char FailureCode(ScriptFailure failure) {
    for (std::size_t i = 0; i < std::size(kFailures); ++i) {
        if (kFailures[i] == failure) return static_cast<char>('0' + i);
    }
    return '1';
}

// UTF-8 as the engine's encoder writes it: well formed, except that a surrogate code point may
// stand alone in three bytes. The helper never writes anything else; an overlong form above all
// would be read here as the ASCII character it spells and written back unescaped, a quote
// ending its string early.
bool IsEngineUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        unsigned char low = 0x80;  // the bounds of the second byte
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else if (lead >= 0x80) {
            return false;
        }
        if (text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + k]);
            if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF)) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

AnswerValue EvaluateAnswer(const Text& answer, const Text& variableName, const ScriptLimits& limits) {
    AnswerValue value;
    std::shared_ptr<ScriptEngine> engine = ScriptEngine::Create(limits);
    engine->SetLanguage("JavaScript");
    engine->AddSharedCode(JsonPrelude);
    engine->Eval(Declaration(DeclarationForm::kNull, variableName));
    engine->AddCode("var " + variableName + "=eval(" + answer + ")");
    // The first call with a result starts the instance and runs the calls before it in order;
    // a failure among them is counted by the instance.
    Utf8Text json;
    const bool encoded = engine->EncodeGlobal(variableName, &json);
    const ScriptFailureCounts& counts = engine->FailureCounts();
    if (counts.timeLimit > 0) {
        value.failure = ScriptFailure::kTimeLimit;
    } else if (counts.memoryLimit > 0) {
        value.failure = ScriptFailure::kMemoryLimit;
    } else if (counts.stackLimit > 0) {
        value.failure = ScriptFailure::kStackLimit;
    } else if (counts.scriptError > 0 || !encoded) {
        value.failure = ScriptFailure::kScriptError;
    }
    if (value.failure != ScriptFailure::kNone) {
        value.message = engine->LastErrorMessage();
        return value;  // the variable holds null
    }
    value.json = std::move(json);
    return value;
}

std::string EncodeAnswerValue(const AnswerValue& value) {
    std::string bytes;
    bytes += FailureCode(value.failure);
    bytes += ' ';
    bytes += std::to_string(value.message.Raw().size());
    bytes += '\n';
    bytes += value.message.Raw();
    bytes += value.json.Raw();
    return bytes;
}

std::optional<AnswerValue> DecodeAnswerValue(std::string_view bytes) {
    if (bytes.size() < 4 || bytes[1] != ' ') return std::nullopt;
    const std::size_t code = static_cast<unsigned char>(bytes[0]) - '0';
    if (code >= std::size(kFailures)) return std::nullopt;
    const std::size_t lineEnd = bytes.find('\n');
    if (lineEnd == std::string_view::npos) return std::nullopt;
    std::size_t messageSize = 0;
    const char* first = bytes.data() + 2;
    const char* last = bytes.data() + lineEnd;
    const auto [end, error] = std::from_chars(first, last, messageSize);
    if (error != std::errc() || end != last || first == last) return std::nullopt;
    const std::string_view rest = bytes.substr(lineEnd + 1);
    if (messageSize > rest.size()) return std::nullopt;
    const std::string_view json = rest.substr(messageSize);
    if (!IsEngineUtf8(json)) return std::nullopt;
    AnswerValue value;
    value.failure = kFailures[code];
    value.message = Utf8Text(std::string(rest.substr(0, messageSize)));
    value.json = Utf8Text(std::string(json));
    // After a failure the variable holds null, whatever came with it.
    if (value.failure != ScriptFailure::kNone) value.json = Utf8Text(std::string("null"));
    return value;
}

}  // namespace seo
