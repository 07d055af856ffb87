// Lifecycle, Parse and the read operations.
#include "json/json_document.h"

#include <algorithm>

#include "json/answer_process.h"
#include "json/document_expressions.h"
#include "json/json_prelude.h"
#include "text/text_ops.h"

namespace seo {

JsonDocument JsonDocument::Create(const ScriptLimits& limits) {
    JsonDocument document;
    document.limits_ = limits;
    document.variableName = "da";
    document.Init();
    return document;
}

void JsonDocument::Destroy() {
    engine.reset();
    variableName.clear();
}

JsonDocument JsonDocument::Copy() const {
    JsonDocument copy;
    copy.variableName = variableName;
    copy.engine = engine;
    copy.limits_ = limits_;
    return copy;
}

void JsonDocument::Init() {
    engine = ScriptEngine::Create(limits_);
    if (!engine) return;
    engine->SetLanguage("JavaScript");
    // The prelude is the same text for every instance: compiled once, loaded as bytecode.
    engine->AddSharedCode(JsonPrelude);
    engine->Eval(Declaration(DeclarationForm::kEmptyObject, variableName));
}

bool JsonDocument::Parse(const Text& text) {
    if (engine) {
        engine.reset();
        Init();
    }
    if (!engine) return false;
    engine->Eval(Declaration(DeclarationForm::kNull, variableName));
    // Plain JSON is decoded without compiling it; anything else is evaluated as written, in the
    // answer helper, and only its value comes back.
    bool notNull = false;
    switch (engine->AssignPlainJson(variableName, text, &notNull)) {
    case ScriptEngine::JsonAssignment::kAssigned:
        return notNull;  // what reading the variable back would tell
    case ScriptEngine::JsonAssignment::kNotPlainJson:
        ParseApart(text);
        break;
    case ScriptEngine::JsonAssignment::kFailed:
        break;
    }
    return engine->EvalBool(ReadExpression(ReadForm::kIsNotNullReversed, variableName));
}

void JsonDocument::ParseApart(const Text& text) {
    // eval() of nothing is undefined, without any code to run.
    const bool blank = std::all_of(text.begin(), text.end(),
                                   [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    AnswerValue value;
    if (blank) {
        value.json = Utf8Text();
    } else {
        value = EvaluateAnswerApart(text, variableName, limits_);
    }
    if (value.failure != ScriptFailure::kNone) engine->RecordFailureElsewhere(value.failure, value.message);
    engine->AssignJsonValue(variableName, value.json);
}

Text JsonDocument::ToJson() { return EvalText(ReadExpression(ReadForm::kJson, variableName)); }

double JsonDocument::GetNumber(const Text& path) {
    return EvalNumber(ReadExpression(ReadForm::kValue, DotJoin(path)));
}

Text JsonDocument::GetMemberJson(const Text& path) {
    return EvalText(ReadExpression(ReadForm::kJson, DotJoin(path)));
}

Text JsonDocument::GetText(const Text& path, bool stringify) {
    if (stringify) return EvalText(ReadExpression(ReadForm::kJson, BracketJoin(path)));
    if (!engine) return Text();
    // A plain member of an instance that holds only data reads the same every time, so one read
    // gives what the type check and the read after it would give. Anything else, or a read that
    // fails, takes the usual way.
    if (engine->Reusable() && !path.empty() && path[0] != '[' &&
        detail::EffectOf(DotJoin(path), {variableName}) == detail::Effect::kRead) {
        Text text;
        bool isNumber = false;
        double number = 0;
        if (engine->TryReadTextOrNumber(ReadExpression(ReadForm::kValue, DotJoin(path)), &text, &isNumber, &number)) {
            return isNumber ? NumberToText(number) : text;
        }
    }
    // Non-finite numbers read as script writes them: "NaN", "Infinity", "-Infinity".
    if (TypeOf(path) == JsonType::kNumber) return NumberToText(GetNumber(path));
    return EvalText(ReadExpression(ReadForm::kValue, BracketJoin(path)));
}

bool JsonDocument::HasMember(const Text& path) {
    return EvalBool(ReadExpression(ReadForm::kIsNotNull, DotJoin(path)));
}

JsonType JsonDocument::TypeOf(const Text& path) {
    const Text member = OptionalPathJoin(path);
    if (EvalBool(ReadExpression(ReadForm::kIsNull, member))) return JsonType::kNull;
    const Text type = EvalText(ReadExpression(ReadForm::kTypeOf, member));
    if (type == "string") return JsonType::kString;
    if (type == "number") return JsonType::kNumber;
    if (type != "object") return JsonType::kOther;
    // The whole value's JSON text is read through the variable itself, so that an array held
    // as the whole value reads as an array (the bracket join of an empty path is not script).
    const Text json = path.empty() ? ToJson() : GetText(path, true);
    return !json.empty() && json[0] == '[' ? JsonType::kArray : JsonType::kObject;
}

Text JsonDocument::DotJoin(const Text& path) const { return variableName + "." + path; }

Text JsonDocument::BracketJoin(const Text& path) const {
    if (!path.empty() && path[0] == '[') return variableName + path;
    return variableName + "." + path;
}

Text JsonDocument::OptionalPathJoin(const Text& path) const {
    return path.empty() ? variableName : DotJoin(path);
}

Text JsonDocument::OptionalBracketJoin(const Text& path) const {
    return path.empty() ? variableName : BracketJoin(path);
}

void JsonDocument::Run(const Text& statements) {
    if (engine) engine->Eval(statements);
}

Text JsonDocument::EvalText(const Text& source) { return engine ? engine->EvalText(source) : Text(); }

double JsonDocument::EvalNumber(const Text& source) { return engine ? engine->EvalNumber(source) : 0.0; }

bool JsonDocument::EvalBool(const Text& source) { return engine ? engine->EvalBool(source) : false; }

}  // namespace seo
