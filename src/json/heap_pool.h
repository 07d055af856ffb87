#pragma once
// Idle engine heaps kept for reuse. Starting a heap and loading shared code into it costs many
// times what reading an answer does, so a heap whose instance held nothing but its start and
// plain data is kept when the instance ends, for the next instance with the same start. Which
// heaps qualify is the engine's decision; this keeps them, a few per thread, and passes a
// thread's idle heaps on to later threads when it ends.
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "json/engine_guard.h"
#include "text/types.h"

struct duk_hthread;

namespace seo::detail {

// Plain reads kept compiled per heap; others are compiled each time.
inline constexpr std::size_t kCompiledReads = 64;

// A started engine heap with its guard.
struct Heap {
    EngineGuard guard;
    duk_hthread* context = nullptr;
    // What the heap started with, in order: the shared code, then the declared names.
    std::vector<const std::vector<unsigned char>*> shared;
    // ASCII identifiers, so the same bytes in code page 936 and in UTF-8.
    std::vector<Text> names;
    std::size_t memoryWhenNew = 0;
    // Plain reads and declarations compiled once, held in the heap's stash, by UTF-8 source.
    std::unordered_map<std::string, void*> compiled;

    Heap() = default;
    ~Heap();
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;

    bool SameStart(const Heap& other) const { return shared == other.shared && names == other.names; }
};

// An idle heap with the same start as `start`, this thread's own first, then one an ended
// thread left; null when there is none or the thread is ending.
std::unique_ptr<Heap> TakeIdleHeap(const Heap& start);
// Keeps a heap whose instance has ended for the next one on this thread, its declared
// variables cleared; destroys it instead when it has grown or the thread is ending.
void KeepIdleHeap(std::unique_ptr<Heap> heap);

std::size_t IdleHeapsOnThisThread();
// Idle heaps that ended threads have left for later ones.
std::size_t IdleHeapsOfEndedThreads();

}  // namespace seo::detail
