// The process's figures on Linux, from /proc and the C library's allocator.
#include "fault_support.h"

#include <malloc.h>
#include <unistd.h>

#include <fstream>

namespace seo::faults {

std::size_t ResidentBytes() {
    ::malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::size_t AllocatedBytes() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

int OpenDescriptors() { return CountEntries("/proc/self/fd"); }

int ThreadCount() { return CountEntries("/proc/self/task"); }

}  // namespace seo::faults
