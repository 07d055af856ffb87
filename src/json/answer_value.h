#pragma once
// What evaluating a service answer as script gives: the value as JSON text, or what stopped it.
// The answer helper process writes it to its parent in the form below, so only data crosses.
#include <optional>
#include <string>
#include <string_view>

#include "json/script_engine.h"
#include "text/types.h"
#include "text/utf8_text.h"

namespace seo {

struct AnswerValue {
    // What stopped the evaluation; after a failure the variable holds null, as after the
    // declaration that precedes the evaluation.
    ScriptFailure failure = ScriptFailure::kNone;
    Utf8Text message;  // the error message of a failure, for diagnosis
    // The value as JSON text (UTF-8); empty for undefined, or for a value JSON has no text for.
    Utf8Text json = Utf8Text(std::string("null"));
};

// Evaluates the answer the way a document parses text that is not plain JSON, in a fresh
// engine instance of this process: the declaration `var NAME=null`, then the answer spliced
// in as `var NAME=eval(ANSWER)`, then the value encoded by the engine's own JSON encoder.
AnswerValue EvaluateAnswer(const Text& answer, const Text& variableName, const ScriptLimits& limits);

// The form on the pipe: the failure's code, a space, the message's length, a line feed, the
// message, then the JSON text to the end.
std::string EncodeAnswerValue(const AnswerValue& value);
std::optional<AnswerValue> DecodeAnswerValue(std::string_view bytes);

}  // namespace seo
