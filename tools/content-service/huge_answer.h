// The body of the huge answer: a valid answer of a set size, made piece by piece as it is sent,
// so that no size is ever held in memory.
#pragma once

#include "json_text.h"

#include <cstddef>
#include <string>

namespace seo::service {

class HugeAnswerBody {
public:
    // `size` bytes, or the smallest valid answer when that is larger.
    HugeAnswerBody(std::size_t size, JsonEscaping escaping);

    std::size_t Size() const { return total_; }

    // Appends the bytes from `offset` on, `length` of them or up to the end.
    void AppendPiece(std::size_t offset, std::size_t length, std::string& out) const;

private:
    std::string head_;     // {"str":"
    std::string pattern_;  // repeated in the string as often as it fits whole
    std::string run_;      // the pattern repeated, so that a piece copies it in a few long strides
    std::string tail_;     // the string's end and the report
    std::size_t total_;
    std::size_t filler_;   // bytes between head and tail
    std::size_t whole_;    // of those, the repeated pattern's; dots fill the rest
};

}  // namespace seo::service
