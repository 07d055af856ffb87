#include "generation/thread_start.h"

#include <cstdint>
#include <memory>

#include <process.h>
#include <windows.h>

namespace seo {
namespace {

struct ThreadStart {
    std::function<void()> routine;
};

unsigned __stdcall RunThread(void* argument) {
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
    start->routine();
    return 0;
}

}  // namespace

bool StartDetachedThread(std::function<void()> routine) {
    auto start = std::make_unique<ThreadStart>(ThreadStart{std::move(routine)});
    // The size is what the stack may grow to; pages are committed as it grows, and the whole
    // stack goes back to the system when the thread ends.
    const std::uintptr_t thread = ::_beginthreadex(nullptr, static_cast<unsigned>(kWorkerStackBytes), &RunThread,
                                                   start.get(), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == 0) return false;
    start.release();  // the thread owns it now
    ::CloseHandle(reinterpret_cast<HANDLE>(thread));  // detached: nobody waits for it
    return true;
}

}  // namespace seo
