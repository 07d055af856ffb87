/*
 * Builds requests byte for byte as the client sends them and parses raw HTTP/1.1 replies. Exchange
 * connects to loopback, writes the request, reads until the peer closes or stalls for a minute,
 * and hands the bytes to ParseReply. ParseReply splits out the status, lower-cased headers and
 * body, undoes chunked framing and marks whether the body arrived whole. PostRequest adds the
 * client's fixed headers and the Content-Length, FormRequest and UploadRequest choose the content
 * type, and FormBody with SignatureOf make the signed form that SignedFormRequest wraps.
 */
#include "raw_http.h"

#include "json_reader.h"
#include "support/test_socket.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace seo::service_test {
namespace {

// Used both in the upload's Content-Type header and as the part separator in its body; the log
// test expects this exact literal.
constexpr std::string_view kBoundary = "----WebKitFormBoundaryB7BfOcAAFtzC33eK";
// The account text's 9 bytes in code page 936.
constexpr std::string_view kUser = "\x61\x70\x69\xB5\xC4\xD5\xCA\xBA\xC5";

std::string Lower(std::string_view text) {
    std::string out(text);
    // The lambda takes unsigned char so that bytes above 0x7F never reach tolower as negative
    // values.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Reassembles a chunked body; false when it is cut off.
bool Unchunk(std::string_view framed, std::string& body) {
    std::size_t pos = 0;
    for (;;) {
        const std::size_t lineEnd = framed.find("\r\n", pos);
        if (lineEnd == std::string_view::npos) return false;
        // Each size line is hex, and strtoul stops at the first character that is not hex:
        // "1a\r\n" gives a 26-byte chunk.
        const std::size_t size = std::strtoul(std::string(framed.substr(pos, lineEnd - pos)).c_str(), nullptr, 16);
        pos = lineEnd + 2;
        if (size == 0) return true;
        // A chunk cut short still adds its partial bytes, so the caller sees what arrived while
        // the body is reported incomplete.
        if (framed.size() < pos + size) {
            body.append(framed.substr(pos));
            return false;
        }
        body.append(framed.substr(pos, size));
        // The extra 2 steps over the CRLF that ends each chunk's data, without checking those two
        // bytes.
        pos += size + 2;
    }
}

}  // namespace

Reply ParseReply(std::string_view raw) {
    Reply reply;
    const std::size_t headEnd = raw.find("\r\n\r\n");
    // A reply that does not start with "HTTP/" or lacks the blank line leaves received false. This
    // keeps an empty or non-HTTP answer apart from any status.
    if (raw.substr(0, 5) != "HTTP/" || headEnd == std::string_view::npos) return reply;
    reply.received = true;
    const std::string_view head = raw.substr(0, headEnd);
    const std::size_t firstLineEnd = head.find("\r\n");
    const std::string_view statusLine = head.substr(0, firstLineEnd);
    // The status is the number after the first space: "HTTP/1.1 404 Not Found" gives 404, since
    // atoi stops at the next space.
    reply.status = std::atoi(std::string(statusLine.substr(statusLine.find(' ') + 1)).c_str());
    std::size_t pos = firstLineEnd == std::string_view::npos ? head.size() : firstLineEnd + 2;
    while (pos < head.size()) {
        std::size_t end = head.find("\r\n", pos);
        if (end == std::string_view::npos) end = head.size();
        const std::string_view line = head.substr(pos, end - pos);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            // Leading spaces are trimmed from each value. A repeated header name keeps only its
            // last value.
            reply.headers[Lower(line.substr(0, colon))] = std::string(value);
        }
        pos = end + 2;
    }
    const std::string_view rest = raw.substr(headEnd + 4);
    // Chunked framing takes precedence over Content-Length. operator[] here inserts an empty
    // transfer-encoding entry when the reply had none, so that key is always present after
    // parsing.
    if (Lower(reply.headers["transfer-encoding"]) == "chunked") {
        reply.complete = Unchunk(rest, reply.body);
    } else if (reply.headers.count("content-length")) {
        const std::size_t length = std::strtoull(reply.headers["content-length"].c_str(), nullptr, 10);
        reply.body = std::string(rest.substr(0, length));
        // Bytes beyond Content-Length are dropped, and fewer bytes than it says mark the body
        // incomplete.
        reply.complete = rest.size() >= length;
    } else {
        // With neither header, the body runs to the connection's close and is taken as complete.
        reply.body = std::string(rest);
        reply.complete = true;
    }
    return reply;
}

Reply Exchange(int port, std::string_view request) {
    namespace net = seo::test::net;
    const net::Socket socket = net::ConnectToLoopback(port);
    if (socket == net::kNoSocket) return {};
    std::string raw;
    std::size_t sent = 0;
    while (sent < request.size()) {
        const long n = net::Send(socket, request.data() + sent, request.size() - sent);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    char buffer[65536];
    // A loose watchdog: a reply that stalls for a minute counts as lost.
    while (net::WaitReadable(socket, 60000)) {
        const long n = net::Receive(socket, buffer, sizeof buffer);
        if (n <= 0) break;
        raw.append(buffer, static_cast<std::size_t>(n));
    }
    net::Close(socket);
    return ParseReply(raw);
}

std::string PostRequest(std::string_view extraHeaders, std::string_view body) {
    std::string request = "POST /api.php HTTP/1.1\r\n";
    request += extraHeaders;
    // These fixed headers follow the caller's extra headers. Connection: close makes the service
    // end the connection, which is what Exchange's read-to-close loop waits for.
    request += "Accept: */*\r\nReferer: http://127.0.0.1/api.php\r\nAccept-Language: zh-cn\r\n";
    request += "User-Agent: test\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    // Content-Length counts the body's bytes, including any zero bytes in an upload.
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    request += body;
    return request;
}

std::string FormRequest(std::string_view body) {
    return PostRequest("Content-Type: application/x-www-form-urlencoded\r\n", body);
}

std::string FormBody(std::string_view payload, std::string_view sign) {
    std::string body = "id=vip&user=";
    // The account bytes go in raw, not percent-encoded, just as the form body is built here.
    body += kUser;
    body += "&str=";
    body += payload;
    body += "&num=1&sign=";
    body += sign;
    return body;
}

std::string SignedFormRequest(std::string_view article) {
    // The article is base64-encoded first, and the signature is computed over that encoded text,
    // not over the article itself.
    const std::string payload = Base64(article);
    return FormRequest(FormBody(payload, SignatureOf(payload)));
}

std::string UploadBody(std::string_view fileName, std::string_view fileBytes) {
    std::string body = "--" + std::string(kBoundary) + "\r\n";
    body += "Content-Disposition: form-data; name=\"num\"\r\n\r\n1\r\n";
    body += "--" + std::string(kBoundary) + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"";
    body += fileName;
    body += "\"\r\nContent-Type: text/plain\r\n\r\n";
    body += fileBytes;
    // The closing boundary ends the body with no CRLF after it, and Content-Length counts exactly
    // these bytes.
    body += "\r\n--" + std::string(kBoundary) + "--";
    return body;
}

std::string UploadRequest(std::string_view fileName, std::string_view fileBytes) {
    // No space follows "Content-Type:", matching the client's header text; PostRequest's own
    // headers come after this one.
    return PostRequest("Content-Type:multipart/form-data; boundary=" + std::string(kBoundary) + "\r\n",
                       UploadBody(fileName, fileBytes));
}

std::string GetRequest(std::string_view target) {
    return "GET " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

std::string SignatureOf(std::string_view payload) {
    // kev占 hollow样本 in code page 936
    std::string data("kev\xD5\xBC hollow\xD1\xF9\xB1\xBE", 16);
    data += payload;
    // MD5 of the 16-byte prefix followed by the payload; the explicit length keeps the prefix's
    // exact bytes.
    return Md5(data);
}

std::optional<std::string> JsonMember(std::string_view json, std::string_view name) {
    const auto value = ParseJson(json);
    // Gives nullopt when the text is not JSON or not an object, or when the member is missing or
    // not a string.
    if (!value || value->kind != JsonValue::Kind::Object) return std::nullopt;
    const JsonValue* member = value->Member(name);
    if (!member || member->kind != JsonValue::Kind::String) return std::nullopt;
    return member->text;
}

}  // namespace seo::service_test
