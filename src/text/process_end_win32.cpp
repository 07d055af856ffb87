// The C runtime this build links has no quick_exit: its routines are kept and run here.
#include "text/process_end.h"

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <mutex>

namespace seo {
namespace {

// As many as the C standard guarantees for at_quick_exit.
constexpr std::size_t kMostRoutines = 32;

struct Routines {
    std::mutex mutex;
    std::array<ProcessEndRoutine, kMostRoutines> list{};
    std::size_t count = 0;
};

Routines& TheRoutines() {
    static Routines* const routines = new Routines;  // never destroyed: it is needed at the end
    return *routines;
}

}  // namespace

bool RunAtProcessEnd(ProcessEndRoutine routine) {
    if (routine == nullptr) return false;
    Routines& routines = TheRoutines();
    std::lock_guard lock(routines.mutex);
    if (routines.count == kMostRoutines) return false;
    routines.list[routines.count++] = routine;
    return true;
}

void EndProcess(int exitCode) {
    Routines& routines = TheRoutines();
    std::size_t count;
    {
        std::lock_guard lock(routines.mutex);
        count = routines.count;
        routines.count = 0;  // a second EndProcess (from a routine) runs none again
    }
    while (count > 0) routines.list[--count]();
    // What was written so far reaches its file; then the process ends as it is, other threads
    // and all, without the runtime's or the libraries' own end.
    std::fflush(nullptr);
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(exitCode));
    ::ExitProcess(static_cast<UINT>(exitCode));  // not reached
}

}  // namespace seo
