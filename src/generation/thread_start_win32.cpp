// Worker threads on Windows come from the C++ runtime's own thread layer (winpthreads): its
// mutexes and thread-locals attach bookkeeping to a thread the layer did not start, and tearing
// that down at such a thread's end can corrupt the heap (it does, now and then, under Wine).
#include "generation/thread_start.h"

#include <memory>

#include <pthread.h>

namespace seo {
namespace {

struct ThreadStart {
    std::function<void()> routine;
};

void* RunThread(void* argument) {
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
    start->routine();
    return nullptr;
}

}  // namespace

bool StartDetachedThread(std::function<void()> routine) {
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) return false;
    // No size of its own: a size given here is committed whole at the start, while the default
    // is the executable's reservation (at least kWorkerStackBytes, see CMakeLists.txt), whose
    // pages are committed only as the stack grows.
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    auto start = std::make_unique<ThreadStart>(ThreadStart{std::move(routine)});
    pthread_t thread;
    const int result = ::pthread_create(&thread, &attributes, &RunThread, start.get());
    ::pthread_attr_destroy(&attributes);
    if (result != 0) return false;
    start.release();  // the thread owns it now
    return true;
}

}  // namespace seo
