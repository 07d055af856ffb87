// On the threads library both builds' C++ runtimes use: a key whose destructor runs as its
// thread ends.
#include "json/thread_end.h"

#include <pthread.h>

namespace seo::detail {

static_assert(sizeof(pthread_key_t) <= sizeof(unsigned long));

ThreadEndCall::ThreadEndCall(Routine routine) {
    pthread_key_t key;
    valid_ = pthread_key_create(&key, routine) == 0;
    if (valid_) key_ = static_cast<unsigned long>(key);
}

bool ThreadEndCall::ArmForThisThread(void* argument) const {
    return valid_ && pthread_setspecific(static_cast<pthread_key_t>(key_), argument) == 0;
}

}  // namespace seo::detail
