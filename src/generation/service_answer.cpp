#include "generation/service_answer.h"

#include <string>

#include "encoding/code_page.h"
#include "generation/service_exchange.h"
#include "text/text_ops.h"

namespace seo {
namespace {

// The first `characters` characters of a code page 936 text, a two-byte character kept whole.
Text FirstCharacters(const Text& text, std::size_t characters) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < characters && at < text.size(); ++n) {
        at += (static_cast<unsigned char>(text[at]) >= 0x80 && at + 1 < text.size()) ? 2 : 1;
    }
    return text.substr(0, at);
}

Text MessageOf(JsonDocument& document) {
    for (const char* member : {"message", "msg", "error"}) {
        if (document.TypeOf(member) != JsonType::kString) continue;
        Text message = document.GetText(member);
        if (!message.empty()) return message;
    }
    return {};
}

Text Line(const char8_t* label, const Text& value) { return Utf8ToAnsi(label) + value; }

}  // namespace

ServiceAnswer ReadServiceAnswer(const HttpResponse& response, JsonDocument& document) {
    ServiceAnswer answer;
    answer.httpStatus = response.outcome.status;
    const FailureCause transport = CauseOfTransport(response.outcome.end);
    if (transport == FailureCause::kRedirectedElsewhere) answer.redirectHost = response.outcome.redirectHost;

    UnrepresentableCount lost;
    const bool parsed = ReadServiceResponse(response.body, document);
    answer.text = document.GetText("str");
    if (!answer.text.empty()) {
        answer.report = document.GetText("ck");
        answer.unrepresentable = lost.Characters();
        return answer;
    }
    if (transport != FailureCause::kNone) {
        answer.cause = transport;
        return answer;
    }
    answer.serviceMessage = MessageOf(document);
    if (!answer.serviceMessage.empty()) {
        answer.cause = FailureCause::kServiceMessage;
    } else if (answer.httpStatus >= 400) {
        answer.cause = FailureCause::kHttpStatus;
    } else if (!parsed) {
        answer.cause = FailureCause::kNotJson;
    } else {
        answer.cause = FailureCause::kNoText;
    }
    if (!parsed) {
        answer.answerStart = FirstCharacters(Utf8ToAnsi(Utf8View(BytesToText(response.body))), kAnswerStartCharacters);
    }
    return answer;
}

Text ServiceAnswerDetails(const ServiceAnswer& answer) {
    Text details = CauseSentence(answer.cause);
    if (answer.httpStatus != 0 && answer.httpStatus != 200) {
        details += "\r\n" + Line(u8"HTTP 状态：", std::to_string(answer.httpStatus));
    }
    if (!answer.serviceMessage.empty()) details += "\r\n" + Line(u8"服务器的信息：", answer.serviceMessage);
    if (!answer.redirectHost.empty()) details += "\r\n" + Line(u8"转向的地址：", answer.redirectHost);
    if (!answer.answerStart.empty()) details += "\r\n" + Line(u8"应答的开头：", answer.answerStart);
    return details;
}

}  // namespace seo

namespace seo {

Text ServiceAnswerReason(const ServiceAnswer& answer) {
    Text reason = ShortCauseText(answer.cause);
    if (!answer.serviceMessage.empty()) return reason + Utf8ToAnsi(u8"：") + answer.serviceMessage;
    if (!answer.redirectHost.empty()) return reason + Utf8ToAnsi(u8"：") + answer.redirectHost;
    if (answer.httpStatus != 0 && answer.httpStatus != 200) {
        reason += Utf8ToAnsi(u8"（HTTP ") + std::to_string(answer.httpStatus) + Utf8ToAnsi(u8"）");
    }
    return reason;
}

}  // namespace seo
