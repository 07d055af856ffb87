#include "generation/failure_cause.h"

#include "encoding/code_page.h"

namespace seo {
namespace {

struct CauseWords {
    FailureCause cause;
    std::string_view name;
    // At most seven characters where a run's status line shows it beside the pass number; the
    // causes of a batch's files only are shown in its list of files.
    const char8_t* brief;
    const char8_t* sentence;
};

constexpr CauseWords kWords[] = {
    {FailureCause::kNone, "none", u8"", u8""},
    {FailureCause::kUnreachable, "unreachable", u8"无法连接服务器",
     u8"无法连接到服务器：连接被拒绝、找不到主机或网络不通。"},
    {FailureCause::kConnectTimeout, "connect-timeout", u8"连接服务器超时",
     u8"连接服务器超时：服务器没有在限定时间内接受连接。"},
    {FailureCause::kAnswerTimeout, "answer-timeout", u8"等待应答超时",
     u8"等待应答超时：服务器的应答中途停止，或整个请求超过了时限。"},
    {FailureCause::kCutOff, "cut-off", u8"应答不完整", u8"服务器的应答不完整：连接在应答中途断开。"},
    {FailureCause::kTooLarge, "too-large", u8"应答过大", u8"服务器的应答过大，已停止接收。"},
    {FailureCause::kRedirectedElsewhere, "redirected-elsewhere", u8"被转向其他地址",
     u8"服务器把请求转向了其他地址；为保护您的文章，程序没有跟随。"},
    {FailureCause::kTooManyRedirects, "too-many-redirects", u8"转向次数过多", u8"服务器转向的次数过多。"},
    {FailureCause::kSecureChannel, "secure-channel", u8"安全连接失败", u8"无法与服务器建立安全连接。"},
    {FailureCause::kNetwork, "network", u8"网络错误", u8"网络错误，请求没有完成。"},
    {FailureCause::kHttpStatus, "http-status", u8"服务器出错", u8"服务器返回了错误状态。"},
    {FailureCause::kServiceMessage, "service-message", u8"服务返回错误", u8"服务器返回了错误信息。"},
    {FailureCause::kNotJson, "not-json", u8"应答无法识别", u8"服务器的应答不是可以识别的 JSON。"},
    {FailureCause::kNoText, "no-text", u8"应答没有内容", u8"服务器的应答中没有改写后的文章。"},
    {FailureCause::kBadPassCount, "bad-pass-count", u8"处理次数无效", u8"处理次数无效：请填写 1 或更大的整数。"},
    {FailureCause::kOverwritesInput, "overwrites-input", u8"输出会覆盖原文件", u8"输出会覆盖原文件，没有保存。"},
    {FailureCause::kSaveFailed, "save-failed", u8"无法保存文件", u8"无法在保存目录中写入输出文件。"},
    {FailureCause::kFileTooLarge, "file-too-large", u8"文件过大", u8"文件过大：处理它所需的内存超出了程序的限额，没有发送。"},
    {FailureCause::kCancelled, "cancelled", u8"已取消", u8"程序正在退出，处理已取消。"},
};

const CauseWords& WordsFor(FailureCause cause) {
    for (const CauseWords& words : kWords) {
        if (words.cause == cause) return words;
    }
    return kWords[0];
}

}  // namespace

FailureCause CauseOfTransport(TransportEnd end) {
    switch (end) {
        case TransportEnd::kCompleted: return FailureCause::kNone;
        case TransportEnd::kUnreachable: return FailureCause::kUnreachable;
        case TransportEnd::kConnectTimeout: return FailureCause::kConnectTimeout;
        case TransportEnd::kStalled:
        case TransportEnd::kDeadline: return FailureCause::kAnswerTimeout;
        case TransportEnd::kCutOff: return FailureCause::kCutOff;
        case TransportEnd::kTooLarge: return FailureCause::kTooLarge;
        case TransportEnd::kRedirectedElsewhere: return FailureCause::kRedirectedElsewhere;
        case TransportEnd::kTooManyRedirects: return FailureCause::kTooManyRedirects;
        case TransportEnd::kSecureChannel: return FailureCause::kSecureChannel;
        case TransportEnd::kCancelled: return FailureCause::kCancelled;
        case TransportEnd::kNotSetUp:
        case TransportEnd::kFailed: return FailureCause::kNetwork;
    }
    return FailureCause::kNetwork;
}

Text ShortCauseText(FailureCause cause) { return Utf8ToAnsi(WordsFor(cause).brief); }

Text CauseSentence(FailureCause cause) { return Utf8ToAnsi(WordsFor(cause).sentence); }

std::string_view CauseName(FailureCause cause) { return WordsFor(cause).name; }

}  // namespace seo
