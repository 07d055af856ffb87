/*
 * Keeps idle libcurl multi handles in one process-wide stack, guarded by a mutex and holding at
 * most 32. AcquireConnections pops the handle returned last or makes a new one. The unique_ptr's
 * deleter pushes the handle back when the request is done. ReleaseIdleConnections empties the
 * stack and cleans up what it held.
 */
#include "http/connection_pool.h"

#include <mutex>
#include <vector>

namespace seo {
namespace {

constexpr std::size_t kMostIdle = 32;

class IdleMultiHandles {
public:
    CURLM* Take() {
        std::lock_guard lock(mutex_);
        if (handles_.empty()) return nullptr;
        CURLM* multi = handles_.back();
        handles_.pop_back();
        return multi;
    }
    void Give(CURLM* multi) {
        {
            std::lock_guard lock(mutex_);
            if (handles_.size() < kMostIdle) {
                handles_.push_back(multi);
                return;
            }
        }
        // Reached only when 32 handles are already idle; the cleanup runs after the lock is let
        // go, so other threads taking or giving handles are not held while libcurl closes
        // connections.
        curl_multi_cleanup(multi);
    }
    std::size_t CloseAll() {
        std::vector<CURLM*> idle;
        {
            std::lock_guard lock(mutex_);
            // Swapping the vector out under the lock lets the cleanups run unlocked.
            idle.swap(handles_);
        }
        for (CURLM* multi : idle) curl_multi_cleanup(multi);
        return idle.size();
    }

private:
    std::mutex mutex_;
    std::vector<CURLM*> handles_;
};

// Never destroyed: detached workers may still return handles while the process ends.
IdleMultiHandles& Pool() {
    static auto* idle = new IdleMultiHandles;
    return *idle;
}

}  // namespace

void PooledConnectionsDeleter::operator()(CURLM* multi) const { Pool().Give(multi); }

PooledConnections AcquireConnections() {
    CURLM* multi = Pool().Take();
    // When curl_multi_init fails, the unique_ptr holds null and its deleter is never called, so no
    // null ever enters the pool.
    if (!multi) multi = curl_multi_init();
    return PooledConnections(multi);
}

std::size_t ReleaseIdleConnections() { return Pool().CloseAll(); }

}  // namespace seo
