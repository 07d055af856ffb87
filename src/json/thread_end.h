#pragma once
// A routine that runs when a thread ends, for per-thread objects that live on the heap. A
// thread_local object with a destructor is no substitute: where thread-locals are emulated
// (the Windows build), its storage may already be freed when its destructor runs.
namespace seo::detail {

class ThreadEndCall {
public:
    using Routine = void (*)(void* argument);
    explicit ThreadEndCall(Routine routine);
    ThreadEndCall(const ThreadEndCall&) = delete;
    ThreadEndCall& operator=(const ThreadEndCall&) = delete;

    // Has the routine run with the argument when the calling thread ends (one argument per
    // thread; a later call replaces it). False when it cannot be arranged.
    bool ArmForThisThread(void* argument) const;

private:
    unsigned long key_ = 0;
    bool valid_ = false;
};

}  // namespace seo::detail
