#include "generation/run_outcome.h"

#include <string>

#include "encoding/code_page.h"

namespace seo {
namespace {

Text Words(const char8_t* utf8) { return Utf8ToAnsi(utf8); }
Text Number(long long n) { return std::to_string(n); }

// The pass-count text as typed, cut short when it is long.
Text Quoted(const Text& text) {
    constexpr std::size_t kShown = 20;
    Text shown;
    std::size_t at = 0;
    for (std::size_t n = 0; n < kShown && at < text.size(); ++n) {
        at += (static_cast<unsigned char>(text[at]) >= 0x80 && at + 1 < text.size()) ? 2 : 1;
    }
    shown = text.substr(0, at);
    if (at < text.size()) shown += Words(u8"…");
    return Words(u8"“") + shown + Words(u8"”");
}

Text LostLine(std::size_t characters) {
    if (characters == 0) return {};
    return "\r\n" + Words(u8"有 ") + Number(static_cast<long long>(characters)) +
           Words(u8" 个字符无法用 GBK 编码表示，已替换为“?”。");
}

}  // namespace

Text RunningCaption(int pass, int passes) {
    return Words(u8"第 ") + Number(pass) + "/" + Number(passes) + Words(u8" 次处理中…");
}

Text RunOutcomeCaption(const RunOutcome& outcome) {
    if (!outcome.Failed()) {
        if (outcome.passes == 1) return Words(u8"处理完成");
        return Words(u8"处理完成，共 ") + Number(outcome.passes) + Words(u8" 次");
    }
    const Text cause = ShortCauseText(outcome.failure.cause);
    if (outcome.passes == 1) return Words(u8"处理失败：") + cause;
    return Words(u8"第") + Number(outcome.failedPass) + Words(u8"次失败：") + cause;
}

Text BadPassCountCaption() { return ShortCauseText(FailureCause::kBadPassCount); }

Text RunOutcomeDetails(const RunOutcome& outcome) {
    if (!outcome.Failed()) {
        return Words(u8"处理完成，共 ") + Number(outcome.passes) + Words(u8" 次。") + LostLine(outcome.unrepresentable);
    }
    Text details = Words(u8"第 ") + Number(outcome.failedPass) + Words(u8" 次处理失败（共 ") + Number(outcome.passes) +
                   Words(u8" 次）。\r\n") + ServiceAnswerDetails(outcome.failure);
    if (outcome.completedPasses > 0) {
        details += "\r\n" + Words(u8"结果框显示的是第 ") + Number(outcome.completedPasses) + Words(u8" 次处理的结果。");
    } else {
        details += "\r\n" + Words(u8"没有得到改写结果，结果框保持为空。");
    }
    return details + LostLine(outcome.unrepresentable);
}

Text BadPassCountDetails(const Text& passCountText) {
    return CauseSentence(FailureCause::kBadPassCount) + "\r\n" + Words(u8"现在填写的是") + Quoted(passCountText) +
           Words(u8"，没有发送任何请求。");
}

}  // namespace seo
