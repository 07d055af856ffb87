/*
 * Serves the huge answer's body as head, filler and tail, the filler being the escaped pattern
 * repeated whole and then padded with dots; AppendPiece computes any byte range from those parts,
 * so only they and a 64 KiB run stay in memory.
 */
#include "huge_answer.h"

#include <algorithm>

namespace seo::service {

HugeAnswerBody::HugeAnswerBody(std::size_t size, JsonEscaping escaping)
    : head_("{\"str\":\""),
      pattern_(EscapeJson("这是一段用来测试超长回答的文字。", escaping)),
      tail_(EscapeJson("\",\"ck\":" + JsonString("原创度：0.00%（超长回答）") + "}", escaping)),
      total_(std::max(size, head_.size() + tail_.size())),
      filler_(total_ - head_.size() - tail_.size()),
      whole_(filler_ / pattern_.size() * pattern_.size()) {
    while (run_.size() < (64u << 10)) run_ += pattern_;
}

void HugeAnswerBody::AppendPiece(std::size_t offset, std::size_t length, std::string& out) const {
    // Clamps the range to the body, so an offset at or past total_ appends nothing.
    const std::size_t end = offset + std::min(length, total_ - std::min(offset, total_));
    for (std::size_t at = offset; at < end;) {
        if (at < head_.size()) {
            const std::size_t n = std::min(head_.size() - at, end - at);
            out.append(head_, at, n);
            at += n;
        } else if (at < head_.size() + whole_) {
            const std::size_t j = at - head_.size();
            const std::size_t from = j % pattern_.size();
            // run_ starts on a pattern boundary, so offset `from` in it matches position j; for
            // example, a 48-byte pattern and 100 filler bytes give whole_ 96, then 4 dots.
            const std::size_t n = std::min({run_.size() - from, whole_ - j, end - at});
            out.append(run_, from, n);
            at += n;
        } else if (at < head_.size() + filler_) {
            const std::size_t n = std::min(head_.size() + filler_ - at, end - at);
            out.append(n, '.');
            at += n;
        } else {
            const std::size_t from = at - head_.size() - filler_;
            const std::size_t n = std::min(tail_.size() - from, end - at);
            out.append(tail_, from, n);
            at += n;
        }
    }
}

}  // namespace seo::service
