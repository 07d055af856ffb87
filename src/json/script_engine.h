#pragma once
// One contained JavaScript engine instance with one global scope: the five operations a JSON
// document needs (create, select the language, AddCode, Eval, release) and the four kinds of
// result (discarded, text, number, bool).
//
// Containment. The instance has no way out: no module loader, no printing, no file, network,
// process or timer binding, and the engine's own "Duktape" object (finalisers, error hooks)
// is removed before any code runs. Every AddCode and Eval runs under a limit of the processor
// time it uses (its thread's clock, so a busy machine never fails a call that does little
// work), and the instance under a memory cap. Built-ins that loop in native code are stopped as well: the
// deadline is also checked on every native call, parser recursion and regular-expression
// backtracking step, and on allocation. A call stopped by a limit fails like any script error.
//
// Stack. The engine recurses on the native stack for nested literals, calls and regular
// expressions; it stops itself before the thread's stack runs out, but threads that run
// engines need stacks of at least kScriptThreadStackBytes to parse service answers of
// ordinary depth.
//
// Text crosses in code page 936: converted to UTF-8 going in and back to code page 936 coming
// out. A character beyond the Basic Multilingual Plane comes back as one "?".
//
// An instance is used by one thread at a time; instances on different threads are independent.
//
// Reuse. Starting a heap and loading shared code into it costs many times what reading an
// answer does, so an instance that provably holds nothing but its starting state and plain
// data goes back to a small pool of its thread when it ends, and the next instance with the
// same start takes it, its declared variables set anew. Provably: only shared code, the
// declarations `var NAME={}` and `var NAME=null` of the names it started with, JSON
// assigned by AssignPlainJson or AssignJsonValue and reads by plain member paths (identifiers, dots and
// decimal indexes, checked as text) have run in it, and no call hit a limit. Anything else
// marks the instance as used, and it is destroyed when it ends. Failure counts, the last
// failure and the limits belong to the instance, never to the heap, so they start afresh.
#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

#include "text/types.h"
#include "text/utf8_text.h"

struct duk_hthread;

namespace seo {
namespace detail {
struct Heap;
}

inline constexpr std::size_t kScriptThreadStackBytes = 2 * 1024 * 1024;

struct ScriptLimits {
    // Processor time. Long enough for a 20 MB answer on a slow machine, short enough that a
    // hostile answer holds its thread only a few seconds.
    std::chrono::milliseconds timePerCall{3000};
    // Set once the heap exists (a fresh heap takes about 100 KB); a 20 MB answer needs about
    // five times its size while it is decoded.
    std::size_t memoryBytes = std::size_t{256} * 1024 * 1024;
};

// Why the last call failed.
enum class ScriptFailure {
    kNone,
    kScriptError,  // the code threw, or did not compile
    kRefused,      // the result has no value of the kind asked for
    kTimeLimit,
    kMemoryLimit,
    kStackLimit,
};

struct ScriptFailureCounts {
    int scriptError = 0;
    int refused = 0;
    int timeLimit = 0;
    int memoryLimit = 0;
    int stackLimit = 0;
};

class ScriptEngine {
public:
    // The instance itself starts with the first call whose result is asked for: calls with
    // discarded results wait until then, in order, so an instance that is replaced before it
    // is read (as Parse replaces the one Create made) costs nothing. An instance that cannot
    // start fails every call.
    static std::shared_ptr<ScriptEngine> Create(const ScriptLimits& limits = ScriptLimits());
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    // Only "JavaScript" (or its alias "JScript") is offered.
    bool SetLanguage(const Text& language);

    // Runs statements at the global scope; what ran before an error stays.
    void AddCode(const Text& statements);
    // The same for code that many instances load: compiled once per process, then loaded
    // into each instance as bytecode.
    void AddSharedCode(const Text& statements);

    // Evaluates at the global scope. The conversions of the results:
    // - text: a string gives its characters (up to a U+0000, as the texts are NUL-terminated);
    //   undefined, null and a failed call give the empty text; a number, boolean or object
    //   gives the engine's own ToString.
    // - number: a number gives its value, NaN included; undefined, null and a failed call
    //   give 0; true gives -1 (all bits set) and false 0; a string
    //   must read as a decimal number (spaces around it allowed) or is refused; an object
    //   gives its primitive value, converted by these rules.
    // - bool: a boolean gives its value; undefined gives false; null is refused; a number is
    //   true unless zero (so NaN is true); a string must read "true" or "false" in any case,
    //   or as a number; an object gives its primitive value, converted by these rules.
    // A refused conversion counts as a failed call.
    void Eval(const Text& source);
    Text EvalText(const Text& source) { return Evaluate(source, Kind::kText).text; }
    double EvalNumber(const Text& source) { return Evaluate(source, Kind::kNumber).number; }
    bool EvalBool(const Text& source) { return Evaluate(source, Kind::kBool).boolean; }

    // A read as EvalText makes it, except that a number comes back as itself (`*number`, with
    // `*isNumber` set) for the caller to write. A call that fails counts nothing and gives
    // false, so that the caller can take its usual way, which counts the failure as usual.
    bool TryReadTextOrNumber(const Text& source, Text* text, bool* isNumber, double* number);

    // Sets the global variable `name` (which must already exist) to the value of `json`
    // when it is plain JSON text whose value is not a string, without compiling it as
    // script; what evaluating the text as an expression gives is then the same. When it is
    // assigned, `*notNull` (if given) tells whether the value is other than null.
    // An object that json/plain_json_object.h can read, small enough that the limits cannot
    // stop its decoding, is decoded only when a call needs the engine to hold it: until then,
    // reads of its string members (`NAME.member`, by TryReadTextOrNumber) come from its text.
    enum class JsonAssignment { kAssigned, kNotPlainJson, kFailed };
    JsonAssignment AssignPlainJson(const Text& name, const Text& json, bool* notNull = nullptr);

    // Whether an answer assigned by AssignPlainJson still waits to be decoded.
    bool HoldsUndecodedAnswer() const { return deferred_ != nullptr; }

    // Sets the global variable `name` to the value of the JSON text `json` (UTF-8, as
    // EncodeGlobal writes it), a string included; an empty text stands for undefined.
    bool AssignJsonValue(const Text& name, const Utf8Text& json);
    // The value of the global variable `name` as JSON text (UTF-8), written by the engine's own
    // encoder, never by the script's JSON object (which the code may have replaced); empty for
    // a value JSON has no text for (undefined, a function). False when the encoding failed.
    bool EncodeGlobal(const Text& name, Utf8Text* json);
    // Counts a failure that happened where this instance could not see it (another process
    // evaluating text for it), as if one of its own calls had failed so.
    void RecordFailureElsewhere(ScriptFailure failure, const Utf8Text& message);

    // Whether this instance's heap will go back to its thread's pool when it ends (and, when the
    // thread ends, to the heaps shared with later threads).
    bool Reusable() const { return started_ && reusable_; }
    // How many idle heaps the calling thread's pool holds.
    static std::size_t PooledOnThisThread();
    // How many idle heaps ended threads have left for later ones.
    static std::size_t SharedIdleHeaps();

    ScriptFailure LastFailure() const { return lastFailure_; }
    const ScriptFailureCounts& FailureCounts() const { return failureCounts_; }
    // The message of the last script error, UTF-8, for diagnosis.
    const Utf8Text& LastErrorMessage() const { return lastErrorMessage_; }
    std::size_t MemoryInUse() const;
    const ScriptLimits& Limits() const { return limits_; }

private:
    ScriptEngine(const ScriptLimits& limits);
    enum class Kind { kDiscarded, kText, kNumber, kBool, kTextOrNumber };
    // The value of the kind asked for; the empty value of each kind when the call failed.
    struct Result {
        Text text;
        double number = 0;
        bool boolean = false;
    };
    struct Call;
    bool Start();
    Result Evaluate(const Text& source, Kind kind);
    bool Run(Call& call, const Utf8Text& utf8);
    void* CompiledOnce(const Utf8Text& utf8);
    void RunDiscarded(const Text& statements, bool shared);
    void RecordFailure(bool refused);
    JsonAssignment Decode(const Text& name, const Utf8Text& json, bool anyValue, bool* notNull = nullptr);
    bool Defer(const Text& name, const Text& json);
    bool ReadDeferred(const Text& source, Text* text) const;
    void Materialize();

    ScriptLimits limits_;
    std::unique_ptr<detail::Heap> heap_;  // pooled between instances
    duk_hthread* context_ = nullptr;
    bool started_ = false;
    bool reusable_ = false;
    struct Pending {
        Text statements;
        bool shared;
    };
    static bool Superseded(const std::vector<Pending>& pending, std::size_t index);
    std::vector<Pending> pending_;
    struct Deferred;
    std::unique_ptr<Deferred> deferred_;  // assigned, not yet decoded
    ScriptFailure lastFailure_ = ScriptFailure::kNone;
    ScriptFailureCounts failureCounts_;
    Utf8Text lastErrorMessage_;
};

}  // namespace seo
