#include "support/service_process.h"

namespace seo::service_test {

// Sockets and pipes are kernel handles here, with no soft limit to raise; a process may hold
// about sixteen million of them.
unsigned long RaiseOpenFileLimit() { return 1ul << 24; }

}  // namespace seo::service_test
