/*
 * Lifts this process's soft open-file limit to its hard limit and returns the soft limit read
 * back, or 0 if it cannot be read.
 */
#include <sys/resource.h>

#include "support/service_process.h"

namespace seo::service_test {

unsigned long RaiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return static_cast<unsigned long>(limit.rlim_cur);
}

}  // namespace seo::service_test
