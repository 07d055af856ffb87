/*
 * Parses the answer delay's text into a millisecond range and draws each answer's wait from that
 * range, one draw at a time under a lock.
 */
#include "answer_delay.h"

#include <algorithm>
#include <charconv>

namespace seo::service {
namespace {

std::optional<long> Milliseconds(std::string_view text) {
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rejects empty text, trailing characters such as "5ms", negative values and anything above
    // kLongestDelayMs. "-5" fails because its low part is empty.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > kLongestDelayMs) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<DelayRange> ParseDelayRange(std::string_view text) {
    const std::size_t dash = text.find('-');
    const auto low = Milliseconds(text.substr(0, dash));
    if (!low) return std::nullopt;
    if (dash == std::string_view::npos) return DelayRange{*low, *low};
    const auto high = Milliseconds(text.substr(dash + 1));
    if (!high) return std::nullopt;
    return DelayRange{*low, *high};
}

AnswerDelay::AnswerDelay(DelayRange range, std::uint64_t seed)
    : engine_(seed), distribution_(range.minMs, std::max(range.minMs, range.maxMs)) {}

std::chrono::milliseconds AnswerDelay::Next() {
    std::lock_guard lock(mutex_);
    return std::chrono::milliseconds(distribution_(engine_));
}

}  // namespace seo::service
