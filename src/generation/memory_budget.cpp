#include "generation/memory_budget.h"

#include <algorithm>
#include <utility>

namespace seo {

MemoryBudget::Hold MemoryBudget::Take(std::size_t bytes) {
    std::unique_lock lock(mutex_);
    const std::uint64_t ticket = nextTicket_++;
    changed_.wait(lock, [&] { return ticket == nextServed_ && Fits(bytes); });
    ++nextServed_;
    held_ += bytes;
    peak_ = std::max(peak_, held_);
    holders_.insert(ticket);
    changed_.notify_all();  // the next in line may fit too
    return Hold(this, ticket, bytes);
}

std::size_t MemoryBudget::Held() const {
    std::lock_guard lock(mutex_);
    return held_;
}

std::size_t MemoryBudget::PeakHeld() const {
    std::lock_guard lock(mutex_);
    return peak_;
}

MemoryBudget::Hold::Hold(Hold&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), ticket_(other.ticket_), bytes_(std::exchange(other.bytes_, 0)) {}

MemoryBudget::Hold& MemoryBudget::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        Release();
        budget_ = std::exchange(other.budget_, nullptr);
        ticket_ = other.ticket_;
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

MemoryBudget::Hold::~Hold() { Release(); }

void MemoryBudget::Hold::Release() {
    if (budget_ == nullptr) return;
    {
        std::lock_guard lock(budget_->mutex_);
        budget_->held_ -= bytes_;
        budget_->holders_.erase(ticket_);
    }
    budget_->changed_.notify_all();
    budget_ = nullptr;
    bytes_ = 0;
}

void MemoryBudget::Hold::Resize(std::size_t bytes) {
    if (budget_ == nullptr) return;
    MemoryBudget& budget = *budget_;
    std::unique_lock lock(budget.mutex_);
    if (bytes > bytes_) {
        const std::size_t more = bytes - bytes_;
        budget.changed_.wait(lock, [&] {
            return more <= budget.budget_ - std::min(budget.budget_, budget.held_) ||
                   *budget.holders_.begin() == ticket_;
        });
    }
    budget.held_ = budget.held_ - bytes_ + bytes;
    budget.peak_ = std::max(budget.peak_, budget.held_);
    bytes_ = bytes;
    lock.unlock();
    budget.changed_.notify_all();
}

}  // namespace seo
