#pragma once
// A budget of bytes that threads share: each takes room before it holds memory and waits while
// there is none, so work that does not fit runs in turn instead of failing. Nothing waits for
// ever: room is given in the order it was asked for, the first hold always fits, and the oldest
// hold may always grow, so a request larger than the whole budget still runs (then alone, or
// nearly). Holds never wait for each other while holding, except to grow, which the oldest never
// waits for.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>

namespace seo {

class MemoryBudget {
public:
    explicit MemoryBudget(std::size_t bytes) : budget_(bytes) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    class Hold {
    public:
        Hold() = default;
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        ~Hold();
        // Waits until this hold may own `bytes` in all; shrinking never waits.
        void Resize(std::size_t bytes);
        std::size_t Bytes() const { return bytes_; }

    private:
        friend class MemoryBudget;
        Hold(MemoryBudget* budget, std::uint64_t ticket, std::size_t bytes)
            : budget_(budget), ticket_(ticket), bytes_(bytes) {}
        void Release();
        MemoryBudget* budget_ = nullptr;
        std::uint64_t ticket_ = 0;
        std::size_t bytes_ = 0;
    };

    // Waits for room for `bytes`, after everyone who asked before.
    Hold Take(std::size_t bytes);

    std::size_t Budget() const { return budget_; }
    std::size_t Held() const;
    // The most held at once so far.
    std::size_t PeakHeld() const;

private:
    bool Fits(std::size_t more) const { return held_ == 0 || more <= budget_ - std::min(budget_, held_); }

    const std::size_t budget_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t held_ = 0;
    std::size_t peak_ = 0;
    std::uint64_t nextTicket_ = 0;
    std::uint64_t nextServed_ = 0;
    std::set<std::uint64_t> holders_;  // the smallest ticket is the oldest hold
};

}  // namespace seo
