// The helper's own confinement on Linux: it leaves the user's network where the kernel lets it,
// and before it reads the answer it installs a seccomp filter that kills it at any system call
// but the few that evaluating the answer makes.
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>

#include <cstdlib>
#include <ctime>

#include "json/answer_helper/side.h"
#include "json/sanitizer_build.h"

#ifdef SEO_ADDRESS_SANITIZER
// The helper frees nothing and ends by _Exit, where the leak checker would stop the process with
// a thread of its own and ptrace, reading /proc: none of which is left to it.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

namespace seo {
namespace {

// One condition on a call's argument; for a masked comparison, `value` is the mask and `masked`
// what the masked argument must equal.
scmp_arg_cmp Argument(unsigned index, scmp_compare compare, scmp_datum_t value, scmp_datum_t masked = 0) {
    return scmp_arg_cmp{index, compare, value, masked};
}

class Filter {
public:
    Filter() : context_(seccomp_init(SCMP_ACT_KILL_PROCESS)) {}
    ~Filter() {
        if (context_) seccomp_release(context_);
    }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    template <typename... Conditions>
    void Allow(int call, Conditions... conditions) {
        if (!context_) return;
        // The last entry keeps the array from being empty; the count leaves it out.
        const scmp_arg_cmp list[] = {conditions..., Argument(0, SCMP_CMP_EQ, 0)};
        ok_ = ok_ && seccomp_rule_add_array(context_, SCMP_ACT_ALLOW, call, sizeof...(conditions), list) == 0;
    }
    bool Load() {
        if (!context_ || !ok_) return false;
        // A call through another architecture's table (x32, i386) is killed as well.
        if (seccomp_attr_set(context_, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) != 0) return false;
        return seccomp_load(context_) == 0;
    }

private:
    scmp_filter_ctx context_;
    bool ok_ = true;
};

}  // namespace

void LeaveUsersNetwork() {
    // A user namespace of its own gives the rights to make a network namespace of its own, with
    // no interface but a loopback that is down. Some kernels refuse either to unprivileged
    // users; the filter below holds without them.
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) unshare(CLONE_NEWNET);
}

void PrepareForSeal() {
    // The C library reads the zone file and then looks at it again at each local-time
    // conversion unless TZ names it; the environment is empty, so the helper names the system's.
    setenv("TZ", ":/etc/localtime", 1);
    tzset();
}

bool SealHelper() {
    Filter filter;
    // The answer comes in on descriptor 0 and the reply goes out on descriptor 1.
    filter.Allow(SCMP_SYS(read), Argument(0, SCMP_CMP_EQ, 0));
    filter.Allow(SCMP_SYS(write), Argument(0, SCMP_CMP_EQ, 1));
    if (kSanitizerBuild) {
        // The sanitizer runtimes write their reports to the standard error (/dev/null here),
        // and advise the kernel on their shadow memory as they map it.
        filter.Allow(SCMP_SYS(write), Argument(0, SCMP_CMP_EQ, 2));
        filter.Allow(SCMP_SYS(madvise));
        // Before each jump that does not return (the engine's longjmp, _Exit), the address
        // sanitizer asks where the signal stack is: only that question, never a change.
        filter.Allow(SCMP_SYS(sigaltstack), Argument(0, SCMP_CMP_EQ, 0));
    }
    // The engine's heap through the C library's allocator: the heap's end (brk) for small
    // blocks, mappings for large ones and for the engine's growing buffers (mremap keeps a
    // mapping's protection). Only anonymous memory, never executable: no new code, no file.
    filter.Allow(SCMP_SYS(mmap), Argument(2, SCMP_CMP_MASKED_EQ, PROT_EXEC, 0),
                 Argument(3, SCMP_CMP_MASKED_EQ, MAP_ANONYMOUS, MAP_ANONYMOUS));
    filter.Allow(SCMP_SYS(munmap));
    filter.Allow(SCMP_SYS(mremap));
    filter.Allow(SCMP_SYS(brk));
    // The engine's time limit reads the thread's processor clock, which only the kernel has;
    // Date reads the wall clock, through the kernel where the clock source has no fast path.
    filter.Allow(SCMP_SYS(clock_gettime));
    filter.Allow(SCMP_SYS(gettimeofday));
    // _Exit ends the process with exit_group; exit would end a single thread.
    filter.Allow(SCMP_SYS(exit_group));
    filter.Allow(SCMP_SYS(exit));
    return filter.Load();
}

}  // namespace seo
