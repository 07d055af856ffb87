/*
 * Compiles shared code to bytecode once per source text and keeps it for the life of the process.
 * Find holds the mutex through both lookup and compilation, so a new text is compiled once even
 * when several threads ask for it together. A text that fails to compile is not stored and is
 * compiled again on the next request. Nodes of a std::map keep their addresses across later
 * insertions, so the returned pointers stay valid.
 */
#include "json/bytecode_cache.h"

#include "duktape.h"
#include "json/engine_guard.h"
#include "json/script_value.h"

namespace seo::detail {
namespace {

// Run under duk_safe_call, so a syntax error becomes a failed status rather than a fault; the dump
// replaces the compiled function with its bytecode buffer.
duk_ret_t CompileToBytecode(duk_context* context, void* udata) {
    const auto* source = static_cast<const Utf8Text*>(udata);
    duk_compile_lstring(context, 0, source->Raw().data(), source->Raw().size());
    duk_dump_function(context);
    return 1;
}

// Compiles UTF-8 statements on a heap of their own, which ends with the call.
bool Compile(const Utf8Text& source, std::vector<unsigned char>& bytecode) {
    EngineGuard guard;
    duk_context* context = CreateGuardedHeap(guard);
    if (context == nullptr) return false;
    bool compiled = false;
    {
        // Lets the native check find this guard while compiling, so deeply nested source stops
        // before the thread's stack runs out.
        ActiveGuardScope active(guard);
        if (duk_safe_call(context, CompileToBytecode, const_cast<Utf8Text*>(&source), 0, 1) == DUK_EXEC_SUCCESS) {
            duk_size_t size = 0;
            const auto* data = static_cast<const unsigned char*>(duk_get_buffer_data(context, -1, &size));
            if (data != nullptr) {
                // Copied out because the buffer belongs to the heap destroyed below.
                bytecode.assign(data, data + size);
                compiled = true;
            }
        }
    }
    duk_destroy_heap(context);
    return compiled;
}

}  // namespace

const std::vector<unsigned char>* BytecodeCache::Find(const Text& source) {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(source);
    if (found != entries_.end()) return &found->second;
    std::vector<unsigned char> bytecode;
    // Compiled from the engine's text form of the source, but stored under the original text.
    if (!Compile(ToEngineText(source), bytecode)) return nullptr;
    return &entries_.emplace(source, std::move(bytecode)).first->second;
}

BytecodeCache& SharedBytecode() {
    static BytecodeCache cache;
    return cache;
}

}  // namespace seo::detail
