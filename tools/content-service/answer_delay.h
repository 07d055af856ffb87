// The wait before each API answer: a fixed time or one drawn afresh for every answer.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <string_view>

namespace seo::service {

struct DelayRange {
    long minMs = 0;
    long maxMs = 0;
    bool operator==(const DelayRange&) const = default;
};

inline constexpr long kLongestDelayMs = 3600000;

// "N" or "MIN-MAX" in milliseconds, each 0 to an hour; nothing for other text. A range whose
// MAX is below its MIN is returned as it is, for the caller to reject with its own words.
std::optional<DelayRange> ParseDelayRange(std::string_view text);

// Draws each wait uniformly from the range, MIN and MAX included; safe from any thread.
class AnswerDelay {
public:
    AnswerDelay(DelayRange range, std::uint64_t seed);

    std::chrono::milliseconds Next();

private:
    std::mutex mutex_;
    std::mt19937_64 engine_;
    std::uniform_int_distribution<long> distribution_;
};

}  // namespace seo::service
