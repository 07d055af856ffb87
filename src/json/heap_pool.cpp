#include "json/heap_pool.h"

#include <memory>
#include <mutex>

#include "duktape.h"
#include "json/thread_end.h"

namespace seo::detail {
namespace {

// A heap that comes back holding more than this over what it held when new is collected,
// and destroyed if that does not bring it back: the pool keeps small heaps only.
constexpr std::size_t kPooledGrowth = 256 * 1024;
// Idle heaps a thread keeps: one per document alive at once in the flows, and one for the
// temporary document that taking a member out creates.
constexpr std::size_t kPoolSize = 2;
// Idle heaps that ended threads leave for threads that start later: a batch worker reads one
// answer and ends, so without these every worker would build a heap of its own.
constexpr std::size_t kSharedPoolSize = 16;

// Clears the declared variables, so that no value outlives its instance, and checks that
// the heap is back to about its size when new.
bool Settle(Heap& heap) {
    heap.guard.memoryLimit = 0;
    heap.guard.Disarm();
    ActiveGuardScope active(heap.guard);
    for (const Text& name : heap.names) {
        duk_push_undefined(heap.context);
        duk_put_global_lstring(heap.context, name.data(), name.size());
    }
    if (heap.guard.memoryInUse <= heap.memoryWhenNew + kPooledGrowth) return true;
    duk_gc(heap.context, 0);
    return heap.guard.memoryInUse <= heap.memoryWhenNew + kPooledGrowth;
}

// Idle heaps left by threads that have ended. A heap is used by one thread at a time and holds
// no thread of its own, so any later thread can take it. Never destroyed: workers may still be
// ending while the process ends.
class SharedHeaps {
public:
    static SharedHeaps& Instance() {
        static auto* const shared = new SharedHeaps;
        return *shared;
    }

    std::size_t Size() {
        std::lock_guard lock(mutex_);
        return idle_.size();
    }

    std::unique_ptr<Heap> Take(const Heap& start) {
        std::lock_guard lock(mutex_);
        for (auto it = idle_.begin(); it != idle_.end(); ++it) {
            if (!(*it)->SameStart(start)) continue;
            std::unique_ptr<Heap> heap = std::move(*it);
            idle_.erase(it);
            return heap;
        }
        return nullptr;
    }

    // Takes a heap that has already settled; one that finds no room is destroyed by the caller.
    std::unique_ptr<Heap> Give(std::unique_ptr<Heap> heap) {
        std::lock_guard lock(mutex_);
        if (idle_.size() == kSharedPoolSize) return heap;
        idle_.push_back(std::move(heap));
        return nullptr;
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<Heap>> idle_;
};

// Idle heaps of this thread, first in line for its next document. When the thread ends they
// go to the shared heaps.
class HeapPool {
public:
    ~HeapPool() {
        for (auto& heap : idle_) SharedHeaps::Instance().Give(std::move(heap));
    }

    static HeapPool* ThisThread() {
        if (t_pool != nullptr) return t_pool;
        if (t_gone) return nullptr;  // the thread is ending
        // On the heap, ended by the thread's end call (see thread_end.h).
        static const ThreadEndCall end(&End);
        auto pool = std::make_unique<HeapPool>();
        if (!end.ArmForThisThread(pool.get())) return nullptr;
        t_pool = pool.release();
        return t_pool;
    }

    std::unique_ptr<Heap> Take(const Heap& start) {
        for (auto it = idle_.begin(); it != idle_.end(); ++it) {
            if (!(*it)->SameStart(start)) continue;
            std::unique_ptr<Heap> heap = std::move(*it);
            idle_.erase(it);
            return heap;
        }
        return SharedHeaps::Instance().Take(start);
    }

    void Give(std::unique_ptr<Heap> heap) {
        if (!Settle(*heap)) return;
        if (idle_.size() == kPoolSize) idle_.erase(idle_.begin());  // the oldest goes
        idle_.push_back(std::move(heap));
    }

    std::size_t Size() const { return idle_.size(); }

private:
    static void End(void* pool) {
        t_gone = true;
        t_pool = nullptr;
        delete static_cast<HeapPool*>(pool);
    }

    static thread_local HeapPool* t_pool;
    static thread_local bool t_gone;
    std::vector<std::unique_ptr<Heap>> idle_;
};

thread_local HeapPool* HeapPool::t_pool = nullptr;
thread_local bool HeapPool::t_gone = false;

}  // namespace

Heap::~Heap() {
    if (context == nullptr) return;
    guard.memoryLimit = 0;  // releasing must never be refused
    guard.Disarm();
    ActiveGuardScope active(guard);
    duk_destroy_heap(context);
}

std::unique_ptr<Heap> TakeIdleHeap(const Heap& start) {
    HeapPool* pool = HeapPool::ThisThread();
    return pool != nullptr ? pool->Take(start) : nullptr;
}

void KeepIdleHeap(std::unique_ptr<Heap> heap) {
    HeapPool* pool = HeapPool::ThisThread();
    if (pool != nullptr) pool->Give(std::move(heap));
}

std::size_t IdleHeapsOnThisThread() {
    HeapPool* pool = HeapPool::ThisThread();
    return pool != nullptr ? pool->Size() : 0;
}

std::size_t IdleHeapsOfEndedThreads() { return SharedHeaps::Instance().Size(); }

}  // namespace seo::detail
