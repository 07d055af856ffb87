#include "json/script_engine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "duktape.h"
#include "encoding/code_page.h"
#include "json/bytecode_cache.h"
#include "json/document_expressions.h"
#include "json/engine_guard.h"
#include "json/heap_pool.h"
#include "json/plain_json_object.h"
#include "json/script_value.h"

namespace seo {

struct ScriptEngine::Deferred {
    Text name;
    PlainJsonObject object;
};

struct ScriptEngine::Call {
    Kind kind = Kind::kDiscarded;
    const char* source = nullptr;  // UTF-8 statements, or
    const std::vector<unsigned char>* bytecode = nullptr;  // or
    void* function = nullptr;  // compiled before, kept alive by its heap
    bool refused = false;
    bool quiet = false;     // a failure is not counted (see TryReadTextOrNumber)
    bool isNumber = false;  // kTextOrNumber: the value was a number
    double number = 0;
    bool boolean = false;
    std::size_t size = 0;
};

namespace {

// The time allowed to read an error's message after a failed call (its toString is script).
constexpr std::chrono::milliseconds kMessageTimeLimit{100};

// An answer whose decoding waits stays far inside the limits its decoding will run under: the
// decoder reads about a megabyte in a millisecond of processor time (the bound allows a
// sixteenth of that), and holds up to 47 times the text once decoded (arrays nested in
// arrays, one to every two bytes; a string takes about twice its text). Under less room than
// that its success depends on when the collector happens to run.
constexpr std::size_t kLargestDeferredBytes = std::size_t{2} << 20;
constexpr std::size_t kDeferredBytesPerMillisecond = std::size_t{64} << 10;
constexpr std::size_t kDecodingBytesPerTextByte = 64;
constexpr std::size_t kDecodingHeadroomBytes = std::size_t{1} << 20;

template <typename CallType, typename KindType>
duk_ret_t RunProtected(duk_context* context, void* udata) {
    auto* call = static_cast<CallType*>(udata);
    if (call->function != nullptr) {
        duk_push_heapptr(context, call->function);
    } else if (call->bytecode != nullptr) {
        void* buffer = duk_push_fixed_buffer(context, call->bytecode->size());
        std::memcpy(buffer, call->bytecode->data(), call->bytecode->size());
        duk_load_function(context);
    } else {
        // Global code, as the script host runs both AddCode and Eval.
        duk_compile_lstring(context, 0, call->source, call->size);
    }
    duk_call(context, 0);
    switch (call->kind) {
    case KindType::kDiscarded:
        duk_pop(context);
        duk_push_undefined(context);
        break;
    case KindType::kText:
        call->refused = !detail::ToTextResult(context);
        break;
    case KindType::kNumber:
        call->refused = !detail::ToNumberResult(context, &call->number);
        break;
    case KindType::kBool:
        call->refused = !detail::ToBoolResult(context, &call->boolean);
        break;
    case KindType::kTextOrNumber:
        if (duk_is_number(context, -1)) {
            call->isNumber = true;
            call->number = duk_get_number(context, -1);
        } else {
            call->refused = !detail::ToTextResult(context);
        }
        break;
    }
    return 1;
}

struct JsonAssignCall {
    const char* name = nullptr;
    std::size_t nameSize = 0;
    const char* json = nullptr;
    std::size_t size = 0;
    bool anyValue = false;  // a string too, and an empty text for undefined
    bool decodedString = false;
    bool notNull = false;
};

duk_ret_t DecodeAndAssign(duk_context* context, void* udata) {
    auto* call = static_cast<JsonAssignCall*>(udata);
    if (call->anyValue && call->size == 0) {
        duk_push_undefined(context);
    } else {
        duk_push_lstring(context, call->json, call->size);
        duk_json_decode(context, -1);
    }
    if (!call->anyValue && duk_is_string(context, -1)) {
        // Evaluated as an expression, a string would be run again as script.
        call->decodedString = true;
        return 0;
    }
    call->notNull = !duk_is_null_or_undefined(context, -1);
    duk_push_global_object(context);
    duk_insert(context, -2);
    duk_put_prop_lstring(context, -2, call->name, call->nameSize);
    return 0;
}

// Text that may be plain JSON other than a string (a string is run again as script): anything
// else goes to the answer helper, which costs a process.
bool MayBePlainJson(const Text& text) {
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        return c == '{' || c == '[' || c == '-' || (c >= '0' && c <= '9') || c == 't' || c == 'f' || c == 'n';
    }
    return false;
}

duk_ret_t RemoveEngineObject(duk_context* context, void*) {
    duk_push_global_object(context);
    duk_del_prop_string(context, -1, "Duktape");
    duk_pop(context);
    return 0;
}

}  // namespace

ScriptEngine::ScriptEngine(const ScriptLimits& limits) : limits_(limits) {}

std::shared_ptr<ScriptEngine> ScriptEngine::Create(const ScriptLimits& limits) {
    return std::shared_ptr<ScriptEngine>(new ScriptEngine(limits));
}

std::size_t ScriptEngine::SharedIdleHeaps() { return detail::IdleHeapsOfEndedThreads(); }

std::size_t ScriptEngine::PooledOnThisThread() { return detail::IdleHeapsOnThisThread(); }

// A declaration that the next call declares anew (as Parse does after Create) sets a value no
// one can read: it need not run.
bool ScriptEngine::Superseded(const std::vector<Pending>& pending, std::size_t index) {
    if (index + 1 >= pending.size() || pending[index].shared || pending[index + 1].shared) return false;
    Text name;
    Text nextName;
    return detail::DeclaredName(pending[index].statements, &name) &&
           detail::DeclaredName(pending[index + 1].statements, &nextName) && name == nextName;
}

bool ScriptEngine::Start() {
    if (started_) return context_ != nullptr;
    started_ = true;
    std::vector<Pending> pending = std::move(pending_);
    pending_.clear();

    // A start that can be shared: shared code first, then declarations of distinct names.
    auto start = std::make_unique<detail::Heap>();
    bool shareable = true;
    for (const Pending& call : pending) {
        if (call.shared) {
            const std::vector<unsigned char>* bytecode =
                start->names.empty() ? detail::SharedBytecode().Find(call.statements) : nullptr;
            if (bytecode == nullptr) shareable = false;
            start->shared.push_back(bytecode);
            continue;
        }
        Text name;
        if (!detail::DeclaredName(call.statements, &name)) {
            shareable = false;
        } else if (std::find(start->names.begin(), start->names.end(), name) == start->names.end()) {
            start->names.push_back(name);
        }
    }

    if (shareable) heap_ = detail::TakeIdleHeap(*start);
    if (heap_) {
        // The shared code already ran in it; only the declarations are made anew.
        context_ = heap_->context;
        heap_->guard.memoryLimit = limits_.memoryBytes;
        reusable_ = true;
        for (std::size_t i = 0; i < pending.size(); ++i) {
            if (!pending[i].shared && !Superseded(pending, i)) RunDiscarded(pending[i].statements, false);
        }
        return true;
    }

    heap_ = std::move(start);
    detail::Heap& heap = *heap_;
    context_ = detail::CreateGuardedHeap(heap.guard);
    if (context_ == nullptr) {
        heap_.reset();
        return false;
    }
    heap.context = context_;
    {
        detail::ActiveGuardScope active(heap.guard);
        if (duk_safe_call(context_, RemoveEngineObject, nullptr, 0, 0) != DUK_EXEC_SUCCESS) {
            heap_.reset();
            context_ = nullptr;
            return false;
        }
    }
    heap.guard.memoryLimit = limits_.memoryBytes;
    reusable_ = shareable;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (!Superseded(pending, i)) RunDiscarded(pending[i].statements, pending[i].shared);
    }
    heap.memoryWhenNew = heap.guard.memoryInUse;
    return true;
}

ScriptEngine::~ScriptEngine() {
    if (heap_ && reusable_) detail::KeepIdleHeap(std::move(heap_));
}

bool ScriptEngine::SetLanguage(const Text& language) {
    return language == "JavaScript" || language == "JScript";
}

namespace {

// Keeps the function a plain read or declaration compiled to, for the next call of the same text.
duk_ret_t KeepCompiled(duk_context* context, void* udata) {
    auto* index = static_cast<duk_uarridx_t*>(udata);
    duk_push_global_stash(context);
    duk_dup(context, 0);
    duk_put_prop_index(context, -2, *index);
    return 0;
}

duk_ret_t CompileOnly(duk_context* context, void* udata) {
    const auto* source = static_cast<const Utf8Text*>(udata);
    duk_compile_lstring(context, 0, source->Raw().data(), source->Raw().size());
    return 1;
}

}  // namespace

void* ScriptEngine::CompiledOnce(const Utf8Text& utf8) {
    detail::Heap& heap = *heap_;
    auto found = heap.compiled.find(utf8.Raw());
    if (found != heap.compiled.end()) return found->second;
    if (heap.compiled.size() >= detail::kCompiledReads) return nullptr;
    detail::ActiveGuardScope active(heap.guard);
    heap.guard.Arm(limits_.timePerCall);
    void* function = nullptr;
    if (duk_safe_call(context_, CompileOnly, const_cast<Utf8Text*>(&utf8), 0, 1) == DUK_EXEC_SUCCESS) {
        function = duk_get_heapptr(context_, -1);
        auto index = static_cast<duk_uarridx_t>(heap.compiled.size());
        if (duk_safe_call(context_, KeepCompiled, &index, 1, 1) == DUK_EXEC_SUCCESS) {
            heap.compiled.emplace(utf8.Raw(), function);
        } else {
            function = nullptr;  // not kept: compiled again by the call itself
        }
    }
    duk_pop(context_);
    heap.guard.Disarm();
    return function;
}

bool ScriptEngine::Run(Call& call, const Utf8Text& utf8) {
    detail::Heap& heap = *heap_;
    // What runs in the instance decides whether it can be reused; plain reads and
    // declarations are the same text each time, so they are compiled once.
    if (call.bytecode == nullptr) {
        const detail::Effect effect = detail::EffectOf(utf8.Raw(), heap.names);
        if (effect == detail::Effect::kOther) {
            reusable_ = false;
        } else {
            call.function = CompiledOnce(utf8);
        }
    }
    detail::ActiveGuardScope active(heap.guard);
    heap.guard.Arm(limits_.timePerCall);
    const duk_int_t status = duk_safe_call(context_, RunProtected<Call, Kind>, &call, 0, 1);
    if (status == DUK_EXEC_SUCCESS && !call.refused) {
        heap.guard.Disarm();
        lastFailure_ = ScriptFailure::kNone;
        return true;
    }
    if (call.quiet) {
        if (heap.guard.timeLimitHit || heap.guard.memoryLimitHit || heap.guard.stackLimitHit) reusable_ = false;
        heap.guard.Disarm();
        return false;
    }
    RecordFailure(status == DUK_EXEC_SUCCESS);
    // A call stopped by a limit may have left anything half done.
    if (lastFailure_ != ScriptFailure::kScriptError && lastFailure_ != ScriptFailure::kRefused) reusable_ = false;
    if (call.bytecode != nullptr) reusable_ = false;  // shared code that failed is not the usual start
    return false;
}

void ScriptEngine::RecordFailure(bool refused) {
    detail::EngineGuard& guard = heap_->guard;
    if (guard.timeLimitHit) {
        lastFailure_ = ScriptFailure::kTimeLimit;
        ++failureCounts_.timeLimit;
    } else if (guard.memoryLimitHit) {
        lastFailure_ = ScriptFailure::kMemoryLimit;
        ++failureCounts_.memoryLimit;
    } else if (guard.stackLimitHit) {
        lastFailure_ = ScriptFailure::kStackLimit;
        ++failureCounts_.stackLimit;
    } else if (refused) {
        lastFailure_ = ScriptFailure::kRefused;
        ++failureCounts_.refused;
    } else {
        lastFailure_ = ScriptFailure::kScriptError;
        ++failureCounts_.scriptError;
    }
    lastErrorMessage_ = Utf8Text();
    if (!refused) {
        // The thrown value may be anything a hostile text built, so even its message is read
        // under a (short) limit of its own.
        guard.Arm(kMessageTimeLimit);
        duk_size_t size = 0;
        const char* message = duk_safe_to_lstring(context_, -1, &size);
        if (message != nullptr) lastErrorMessage_ = Utf8Text(std::string(message, size));
    }
    guard.Disarm();
}

void ScriptEngine::AddCode(const Text& statements) { Eval(statements); }

void ScriptEngine::AddSharedCode(const Text& statements) {
    if (!started_) {
        pending_.push_back({statements, true});
        return;
    }
    RunDiscarded(statements, true);
}

void ScriptEngine::Eval(const Text& source) {
    if (!started_) {
        pending_.push_back({source, false});
        return;
    }
    RunDiscarded(source, false);
}

void ScriptEngine::RunDiscarded(const Text& statements, bool shared) {
    if (context_ == nullptr) return;
    Materialize();
    Call call;
    if (shared) call.bytecode = detail::SharedBytecode().Find(statements);
    // Shared code that loads as bytecode needs no source.
    const Utf8Text utf8 = call.bytecode != nullptr ? Utf8Text() : detail::ToEngineText(statements);
    call.source = utf8.Raw().data();
    call.size = utf8.Raw().size();
    Run(call, utf8);  // without bytecode (it did not compile) the instance reports the error itself
    duk_pop(context_);
}

ScriptEngine::Result ScriptEngine::Evaluate(const Text& source, Kind kind) {
    Result result;
    if (!Start()) return result;
    Materialize();
    const Utf8Text utf8 = detail::ToEngineText(source);
    Call call;
    call.kind = kind;
    call.source = utf8.Raw().data();
    call.size = utf8.Raw().size();
    if (Run(call, utf8)) {
        result.number = call.number;
        result.boolean = call.boolean;
        // The text conversion leaves a string, or undefined for the empty text.
        if (kind == Kind::kText && duk_is_string(context_, -1)) {
            duk_size_t size = 0;
            const char* data = duk_get_lstring(context_, -1, &size);
            result.text = detail::FromEngineText(data, size);
        }
    }
    duk_pop(context_);
    return result;
}

bool ScriptEngine::TryReadTextOrNumber(const Text& source, Text* text, bool* isNumber, double* number) {
    if (!Start()) return false;
    if (ReadDeferred(source, text)) {
        *isNumber = false;
        return true;
    }
    Materialize();
    const Utf8Text utf8 = detail::ToEngineText(source);
    Call call;
    call.kind = Kind::kTextOrNumber;
    call.quiet = true;
    call.source = utf8.Raw().data();
    call.size = utf8.Raw().size();
    const bool ran = Run(call, utf8);
    if (ran) {
        *isNumber = call.isNumber;
        *number = call.number;
        text->clear();
        if (!call.isNumber && duk_is_string(context_, -1)) {
            duk_size_t size = 0;
            const char* data = duk_get_lstring(context_, -1, &size);
            *text = detail::FromEngineText(data, size);
        }
    }
    duk_pop(context_);
    return ran;
}

ScriptEngine::JsonAssignment ScriptEngine::AssignPlainJson(const Text& name, const Text& json, bool* notNull) {
    if (!MayBePlainJson(json)) return JsonAssignment::kNotPlainJson;
    if (!Start()) return JsonAssignment::kFailed;
    Materialize();
    if (Defer(name, json)) {
        if (notNull != nullptr) *notNull = true;
        lastFailure_ = ScriptFailure::kNone;
        return JsonAssignment::kAssigned;
    }
    return Decode(name, detail::ToEngineText(json), false, notNull);
}

bool ScriptEngine::Defer(const Text& name, const Text& json) {
    const detail::Heap& heap = *heap_;
    if (std::find(heap.names.begin(), heap.names.end(), name) == heap.names.end()) return false;
    const std::size_t size = json.size();
    const auto milliseconds = static_cast<std::size_t>(std::max<std::int64_t>(limits_.timePerCall.count(), 0));
    if (size > kLargestDeferredBytes || size > milliseconds * kDeferredBytesPerMillisecond) return false;
    if (heap.guard.memoryInUse + size * kDecodingBytesPerTextByte + kDecodingHeadroomBytes > limits_.memoryBytes) {
        return false;
    }
    std::optional<PlainJsonObject> object = PlainJsonObject::Scan(json);
    if (!object) return false;
    // Read from the text, the escaped characters never pass through the converter that counts them.
    CountUnrepresentable(object->Unrepresentable());
    deferred_ = std::make_unique<Deferred>(Deferred{name, std::move(*object)});
    return true;
}

bool ScriptEngine::ReadDeferred(const Text& source, Text* text) const {
    std::string_view member;
    if (!deferred_ || !detail::ReadsMemberOf(source, deferred_->name, &member)) return false;
    // Every object answers to this name: left to the engine.
    if (member == "__proto__") return false;
    return deferred_->object.ReadString(member, text);
}

void ScriptEngine::Materialize() {
    if (!deferred_) return;
    const std::unique_ptr<Deferred> deferred = std::move(deferred_);
    Decode(deferred->name, detail::ToEngineText(deferred->object.Json()), false);
}

bool ScriptEngine::AssignJsonValue(const Text& name, const Utf8Text& json) {
    return Decode(name, json, true) == JsonAssignment::kAssigned;
}

ScriptEngine::JsonAssignment ScriptEngine::Decode(const Text& name, const Utf8Text& utf8, bool anyValue,
                                                  bool* notNull) {
    if (!Start()) return JsonAssignment::kFailed;
    Materialize();
    const Utf8Text utf8Name = detail::ToEngineText(name);
    detail::Heap& heap = *heap_;
    // Data under a declared name is what a reused heap may hold; anything else is not.
    if (std::find(heap.names.begin(), heap.names.end(), name) == heap.names.end()) reusable_ = false;
    JsonAssignCall call;
    call.name = utf8Name.Raw().data();
    call.nameSize = utf8Name.Raw().size();
    call.json = utf8.Raw().data();
    call.size = utf8.Raw().size();
    call.anyValue = anyValue;
    detail::ActiveGuardScope active(heap.guard);
    heap.guard.Arm(limits_.timePerCall);
    const duk_int_t status = duk_safe_call(context_, DecodeAndAssign, &call, 0, 1);
    const bool stopped = heap.guard.timeLimitHit || heap.guard.memoryLimitHit || heap.guard.stackLimitHit;
    if (status == DUK_EXEC_SUCCESS || !stopped) {
        heap.guard.Disarm();
        duk_pop(context_);
        if (status != DUK_EXEC_SUCCESS || call.decodedString) return JsonAssignment::kNotPlainJson;
        if (notNull != nullptr) *notNull = call.notNull;
        lastFailure_ = ScriptFailure::kNone;
        return JsonAssignment::kAssigned;
    }
    // Stopped by a limit: evaluating it as script would only hit the same limit again.
    reusable_ = false;
    RecordFailure(false);
    duk_pop(context_);
    return JsonAssignment::kFailed;
}

namespace {

struct EncodeCall {
    const char* name = nullptr;
    std::size_t nameSize = 0;
};

duk_ret_t EncodeGlobalValue(duk_context* context, void* udata) {
    auto* call = static_cast<EncodeCall*>(udata);
    duk_push_global_object(context);
    duk_get_prop_lstring(context, -1, call->name, call->nameSize);
    if (!duk_is_undefined(context, -1)) duk_json_encode(context, -1);
    return 1;
}

}  // namespace

bool ScriptEngine::EncodeGlobal(const Text& name, Utf8Text* json) {
    *json = Utf8Text();
    if (!Start()) return false;
    Materialize();
    const Utf8Text utf8Name = detail::ToEngineText(name);
    EncodeCall call{utf8Name.Raw().data(), utf8Name.Raw().size()};
    detail::Heap& heap = *heap_;
    // A getter or toJSON of the value runs here: it is the code's own, so the instance is used.
    reusable_ = false;
    detail::ActiveGuardScope active(heap.guard);
    heap.guard.Arm(limits_.timePerCall);
    const duk_int_t status = duk_safe_call(context_, EncodeGlobalValue, &call, 0, 1);
    if (status != DUK_EXEC_SUCCESS) {
        RecordFailure(false);
        duk_pop(context_);
        return false;
    }
    heap.guard.Disarm();
    if (duk_is_string(context_, -1)) {
        duk_size_t size = 0;
        const char* data = duk_get_lstring(context_, -1, &size);
        *json = Utf8Text(std::string(data, size));
    }
    duk_pop(context_);
    lastFailure_ = ScriptFailure::kNone;
    return true;
}

void ScriptEngine::RecordFailureElsewhere(ScriptFailure failure, const Utf8Text& message) {
    lastFailure_ = failure;
    lastErrorMessage_ = message;
    switch (failure) {
    case ScriptFailure::kNone:
        break;
    case ScriptFailure::kScriptError:
        ++failureCounts_.scriptError;
        break;
    case ScriptFailure::kRefused:
        ++failureCounts_.refused;
        break;
    case ScriptFailure::kTimeLimit:
        ++failureCounts_.timeLimit;
        break;
    case ScriptFailure::kMemoryLimit:
        ++failureCounts_.memoryLimit;
        break;
    case ScriptFailure::kStackLimit:
        ++failureCounts_.stackLimit;
        break;
    }
}

std::size_t ScriptEngine::MemoryInUse() const { return heap_ ? heap_->guard.memoryInUse : 0; }

}  // namespace seo
