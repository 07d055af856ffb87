/*
 * Chooses how the content service breaks its answers. A table maps each fault name to a mode and a
 * help line, and SendAnswer writes the escaped answer to an httplib response, either whole or bent
 * by that mode. Streaming modes register content providers that httplib calls later with growing
 * offsets, so each provider owns its body through a shared pointer. The trickle provider keeps a
 * reference to the StopSignal, which must therefore outlive the response, and the hang mode blocks
 * the handling thread until a stop is requested.
 */
#include "faults.h"

#include "huge_answer.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

namespace seo::service {
namespace {

struct NamedMode {
    const char* name;
    FaultMode mode;
    const char* says;  // for the usage text
};

// The order here sets the order of the help text; ParseFaultMode matches these names exactly.
constexpr NamedMode kModes[] = {
    {"none", FaultMode::None, "the right answer"},
    {"close", FaultMode::Close, "half the body, then the connection closes"},
    {"not-json", FaultMode::NotJson, "status 502 with an HTML page"},
    {"huge", FaultMode::Huge, "a valid answer of --huge-bytes bytes, streamed"},
    {"endless-script", FaultMode::EndlessScript, "script that never ends"},
    {"empty", FaultMode::Empty, "status 200, no body"},
    {"nul-byte", FaultMode::NulByte, "a NUL byte inside the JSON"},
    {"no-str", FaultMode::NoStr, "JSON without str"},
    {"error-status", FaultMode::ErrorStatus, "the answer under status 500"},
    {"hang", FaultMode::Hang, "no answer until the service stops"},
    {"script", FaultMode::Script, "the answer in parentheses, as script"},
    {"forbidden", FaultMode::Forbidden, "403 {\"error\":\"forbidden\",\"message\":...}"},
    {"quota", FaultMode::Quota, "429 {\"error\":\"quota_exceeded\",\"message\":...}, Retry-After"},
    {"maintenance", FaultMode::Maintenance, "503 {\"error\":\"maintenance\",\"msg\":...}"},
    {"trickle", FaultMode::Trickle, "Content-Length --huge-bytes, the body at --trickle-bytes-per-second"},
    {"redirect", FaultMode::Redirect, "--redirect-status with Location: --redirect-to"},
    {"bom", FaultMode::Bom, "the answer after a UTF-8 byte-order mark"},
};

struct RedirectStatus {
    int status;
    const char* reason;
};

// Only these five codes pass IsRedirectStatus, and each brings the reason phrase used in the
// redirect page's title.
constexpr RedirectStatus kRedirects[] = {
    {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"},
    {307, "Temporary Redirect"}, {308, "Permanent Redirect"},
};

constexpr std::string_view kJson = "application/json; charset=utf-8";
constexpr std::size_t kPieceBytes = 1u << 20;  // fewer, larger sends: a gibibyte in a thousand

void SendCutOff(std::string body, httplib::Response& res) {
    auto shared = std::make_shared<std::string>(std::move(body));
    const std::size_t length = shared->size();
    // The declared length is the whole body, but the provider writes only up to its midpoint and
    // then returns false. So a 10-byte body announces 10 and sends 5 before the exchange ends, and
    // a call at or past the midpoint writes nothing.
    res.set_content_provider(length, std::string(kJson),
                             [shared](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 const std::size_t half = shared->size() / 2;
                                 if (offset < half) sink.write(shared->data() + offset, half - offset);
                                 return false;  // ends the exchange with the body half sent
                             });
}

void SendHuge(std::size_t size, JsonEscaping escaping, httplib::Response& res) {
    auto body = std::make_shared<const HugeAnswerBody>(size, escaping);
    res.set_content_provider(body->Size(), std::string(kJson),
                             [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 std::string piece;
                                 // Each piece is capped at kPieceBytes whatever length httplib
                                 // asks for, and a failed sink.write stops the stream.
                                 body->AppendPiece(offset, std::min(length, kPieceBytes), piece);
                                 return sink.write(piece.data(), piece.size());
                             });
}

// The huge answer's bytes, `perSecond` of them each second, for as long as the client reads.
void SendTrickle(std::size_t size, std::size_t perSecond, JsonEscaping escaping, StopSignal& stop,
                 httplib::Response& res) {
    auto body = std::make_shared<const HugeAnswerBody>(size, escaping);
    res.set_content_provider(
        body->Size(), std::string(kJson),
        [body, perSecond, &stop](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            std::string piece;
            body->AppendPiece(offset, std::min(length, perSecond), piece);
            if (!sink.write(piece.data(), piece.size())) return false;
            // After the last piece the provider returns at once; otherwise it waits a second. So
            // 1000 bytes at 100 a second go out in ten pieces with nine waits.
            if (offset + piece.size() >= body->Size()) return true;
            return !stop.WaitFor(std::chrono::seconds(1));  // a stop ends the answer
        });
}

void SendRedirect(const FaultSettings& settings, httplib::Response& res) {
    std::string title = std::to_string(settings.redirectStatus);
    for (const auto& r : kRedirects) {
        // A status not listed here gets its number alone as the title.
        if (r.status == settings.redirectStatus) title = title + " " + r.reason;
    }
    res.status = settings.redirectStatus;
    res.set_header("Location", settings.redirectTo);
    res.set_content("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title +
                        "</title></head><body><h1>" + title + "</h1><p>接口地址已变更。</p></body></html>\n",
                    "text/html; charset=utf-8");
}

void SendJson(int status, const std::string& json, JsonEscaping escaping, httplib::Response& res) {
    res.status = status;
    // The error JSON is escaped like the normal answers, so the escaping mode applies to the
    // faults too.
    res.set_content(EscapeJson(json, escaping), std::string(kJson).c_str());
}

}  // namespace

std::optional<FaultMode> ParseFaultMode(std::string_view name) {
    for (const auto& m : kModes) {
        if (name == m.name) return m.mode;
    }
    return std::nullopt;
}

std::string FaultModeHelp() {
    std::string help;
    for (const auto& m : kModes) {
        std::string name = m.name;
        // Names are padded to 17 columns with at least one space: "none" gets 13 spaces, and a
        // name of 17 or more letters gets one.
        name.resize(std::max<std::size_t>(name.size() + 1, 17), ' ');
        help += "  " + name + m.says + "\n";
    }
    return help;
}

bool IsRedirectStatus(int status) {
    return std::any_of(std::begin(kRedirects), std::end(kRedirects),
                       [status](const RedirectStatus& r) { return r.status == status; });
}

void SendAnswer(const Answer& answer, FaultMode mode, const FaultSettings& settings, JsonEscaping escaping,
                StopSignal& stop, httplib::Response& res) {
    // Escaped once here, so every mode that passes the answer on works on the same bytes.
    const std::string body = EscapeJson(answer.body, escaping);
    // The answer's own status stands unless a mode below sets another.
    res.status = answer.status;
    switch (mode) {
        case FaultMode::None:
            res.set_content(body, answer.contentType.c_str());
            return;
        case FaultMode::Close:
            SendCutOff(body, res);
            return;
        case FaultMode::NotJson:
            res.status = 502;
            res.set_content(
                "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>502 Bad Gateway</title></head>"
                "<body><h1>502 Bad Gateway</h1><p>服务暂时不可用，请稍后再试。</p></body></html>\n",
                "text/html; charset=utf-8");
            return;
        case FaultMode::Huge:
            // Huge and trickle ignore the answer's body and send a generated one of
            // settings.hugeBytes bytes.
            res.status = 200;
            SendHuge(settings.hugeBytes, escaping, res);
            return;
        case FaultMode::EndlessScript:
            res.status = 200;
            res.set_content("(function(){while(1){}})()", std::string(kJson).c_str());
            return;
        case FaultMode::Empty:
            res.status = 200;
            res.set_content("", std::string(kJson).c_str());
            return;
        case FaultMode::NulByte: {
            std::string broken = body;
            // For a rewritten answer the NUL goes just before its ,"ck": member, and otherwise at
            // the body's midpoint. When that member is missing, find gives npos and min puts the
            // NUL at the end.
            const std::size_t at = answer.rewritten ? broken.find(",\"ck\":") : broken.size() / 2;
            broken.insert(std::min(at, broken.size()), 1, '\0');
            res.set_content(broken, answer.contentType.c_str());
            return;
        }
        case FaultMode::NoStr:
            // A rewritten answer is rebuilt with only its ck member; any other answer is sent
            // unchanged.
            res.set_content(answer.rewritten ? EscapeJson("{\"ck\":" + JsonString(answer.ck) + "}", escaping) : body,
                            answer.contentType.c_str());
            return;
        case FaultMode::ErrorStatus:
            res.status = 500;
            res.set_content(body, answer.contentType.c_str());
            return;
        case FaultMode::Script:
            res.set_content("(" + body + ")", answer.contentType.c_str());
            return;
        case FaultMode::Hang:
            // Blocks this request's thread until a stop is requested, then ends with an empty 503.
            stop.WaitUntilRequested();
            res.status = 503;
            res.set_content("", std::string(kJson).c_str());
            return;
        case FaultMode::Forbidden:
            SendJson(403, ErrorAnswer("forbidden", "账户无权使用此接口"), escaping, res);
            return;
        case FaultMode::Quota:
            SendJson(429, ErrorAnswer("quota_exceeded", "今日调用次数已用完，请明天再试"), escaping, res);
            res.set_header("Retry-After", std::to_string(settings.retryAfterSeconds));
            return;
        case FaultMode::Maintenance:
            // This service names its message "msg".
            SendJson(503, "{\"error\":\"maintenance\",\"msg\":" + JsonString("系统维护中，请稍后再试") + "}",
                     escaping, res);
            return;
        case FaultMode::Trickle:
            res.status = 200;
            SendTrickle(settings.hugeBytes, settings.trickleBytesPerSecond, escaping, stop, res);
            return;
        case FaultMode::Redirect:
            SendRedirect(settings, res);
            return;
        case FaultMode::Bom:
            res.set_content("\xEF\xBB\xBF" + body, answer.contentType.c_str());
            return;
    }
}

}  // namespace seo::service
