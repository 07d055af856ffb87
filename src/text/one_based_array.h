#pragma once
#include <cstddef>
#include <utility>
#include <vector>

namespace seo {

// The 0-based slot of a 1-based index. Ends the process with the array index error unless
// 1 <= index <= count.
std::size_t OneBasedSlot(int index, int count);

// An ordered list indexed from 1. An index outside 1..Count() is a fatal error.
template <typename Item>
class OneBasedArray {
public:
    OneBasedArray() = default;
    explicit OneBasedArray(std::vector<Item> items) : items_(std::move(items)) {}

    int Count() const { return static_cast<int>(items_.size()); }
    const Item& At(int index) const { return items_[OneBasedSlot(index, Count())]; }
    Item& At(int index) { return items_[OneBasedSlot(index, Count())]; }
    void Append(Item item) { items_.push_back(std::move(item)); }

    const std::vector<Item>& Items() const { return items_; }
    bool operator==(const OneBasedArray&) const = default;

private:
    std::vector<Item> items_;
};

}  // namespace seo
