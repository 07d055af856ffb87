/*
 * Two process-wide stacks of idle libcurl easy handles, one for handles whose cookie engine is on
 * and one for the rest, each capped at 32 and guarded by its own mutex. The deleter carries the
 * flag the handle was acquired with, so each handle goes back to the stack it came from, never to
 * the other one.
 */
#include "http/easy_handle_pool.h"

#include <mutex>
#include <vector>

namespace seo {
namespace {

constexpr std::size_t kMostIdleHandles = 32;

class IdleHandles {
public:
    CURL* Take() {
        std::lock_guard lock(mutex_);
        if (handles_.empty()) return nullptr;
        CURL* easy = handles_.back();
        handles_.pop_back();
        return easy;
    }
    void Give(CURL* easy) {
        {
            std::lock_guard lock(mutex_);
            if (handles_.size() < kMostIdleHandles) {
                handles_.push_back(easy);
                return;
            }
        }
        // The stack is already full: the handle is cleaned up after the lock is let go, so other
        // threads are not held.
        curl_easy_cleanup(easy);
    }
    std::size_t CloseAll() {
        std::vector<CURL*> idle;
        {
            std::lock_guard lock(mutex_);
            idle.swap(handles_);
        }
        for (CURL* easy : idle) curl_easy_cleanup(easy);
        return idle.size();
    }

private:
    std::mutex mutex_;
    std::vector<CURL*> handles_;
};

// Never destroyed: detached workers may still return handles while the process ends.
IdleHandles& Pool(bool cookieEngine) {
    static auto* withCookies = new IdleHandles;
    static auto* withoutCookies = new IdleHandles;
    return cookieEngine ? *withCookies : *withoutCookies;
}

}  // namespace

void PooledEasyHandleDeleter::operator()(CURL* easy) const { Pool(cookieEngine).Give(easy); }

PooledEasyHandle AcquireEasyHandle(bool cookieEngine, bool& fresh) {
    CURL* easy = Pool(cookieEngine).Take();
    // fresh is decided before curl_easy_init, so it is true even when that call fails and the
    // returned pointer is null.
    fresh = easy == nullptr;
    if (fresh) easy = curl_easy_init();
    return PooledEasyHandle(easy, PooledEasyHandleDeleter{cookieEngine});
}

// Both stacks are emptied, and the count is their sum.
std::size_t ReleaseIdleEasyHandles() { return Pool(true).CloseAll() + Pool(false).CloseAll(); }

}  // namespace seo
