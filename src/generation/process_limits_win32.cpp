#include "generation/process_limits.h"

#include <cstdio>

namespace seo {

unsigned long RaiseOpenFileLimit() {
    // Files and sockets are handles here, limited only by memory; what has a limit is the C
    // runtime's table of streams, raised to its most.
    if (::_setmaxstdio(2048) == -1) ::_setmaxstdio(512);
    return static_cast<unsigned long>(::_getmaxstdio());
}

void ReturnLargeBuffersToTheSystem() {
    // The process heap already maps large blocks on their own and unmaps them when freed;
    // there is no threshold to keep from rising.
}

void PrepareProcess() {
    RaiseOpenFileLimit();
    ReturnLargeBuffersToTheSystem();
}

}  // namespace seo
