/*
 * Works out where each hop of a request goes. TargetOf splits the caller's URL once and fills in
 * the scheme's default port. RedirectTarget resolves a Location value, found in a header block by
 * LocationOf, against the full URL the previous hop requested. It then rebuilds host, port and
 * path and checks them with IsUsable. The HopTarget methods render the same fields in the forms a
 * request needs: the origin to connect to, the absolute target for a plain http proxy, and the
 * requested URL that a later redirect is read against.
 */
#include "http/hop_target.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "http/request_text.h"
#include "http/url.h"
#include "http/url_reference.h"
#include "text/text_ops.h"

namespace seo {
namespace {

// A host libcurl can be handed without reading anything else into it. Anything else (a query
// that ran into the host, stray bytes) could not be resolved anyway.
bool IsPlainHost(const Text& host) {
    if (host.empty()) return false;
    for (const char c : host) {
        // Only ASCII letters, digits, '-', '.' and '_' pass. A colon, a bracket or any byte at or
        // above 0x80 rejects the host, so a bracketed IPv6 literal is never usable.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '.' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Bytes a request line cannot carry as they are, escaped as libcurl escapes a followed Location.
Text EscapedForRequestLine(const Text& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    Text escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Every byte from 0x00 to 0x20, space included, and every byte from 0x7F up becomes %XX in
        // upper-case hex. '%' itself is kept, so escapes already present are not escaped twice.
        // Example: a space gives %20; byte 0xE4 gives 'E' from 0xE4 >> 4 and '4' from 0xE4 & 0xF,
        // so %E4.
        if (byte <= 0x20 || byte >= 0x7F) {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xF];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string_view TrimmedOfBlanks(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    return value;
}

}  // namespace

HopOrigin HopTarget::AsOrigin() const { return {scheme, host, NumberToText(port)}; }

Text HopTarget::ConnectUrl() const { return scheme + "://" + host + ":" + NumberToText(port) + "/"; }

Text HopTarget::AbsoluteTarget() const {
    return scheme + "://" + host + (port == 80 ? Text() : ":" + NumberToText(port)) + path;
}

Text HopTarget::RequestedUrl() const { return scheme + "://" + host + ":" + NumberToText(port) + path; }

HopTarget TargetOf(const Text& url) {
    HopTarget target;
    target.https = IsHttpsUrl(url);
    target.scheme = target.https ? "https" : "http";
    UrlParts parts = SplitUrl(url);
    target.host = std::move(parts.host);
    target.port = parts.port;
    if (target.port == 0) target.port = target.https ? 443 : 80;  // none given: the scheme's own
    target.path = std::move(parts.path);
    return target;
}

bool IsUsable(const HopTarget& target) {
    return IsPlainHost(target.host) && target.port >= 1 && target.port <= 65535;
}

Text LocationOf(const Text& block) {
    constexpr std::string_view kName = "location:";
    for (std::size_t start = 0; start < block.size();) {
        // A block without a final CR LF still has its last line read: end falls back to the
        // block's size, and start then passes the size, which ends the loop.
        const std::size_t end = std::min(block.find("\r\n", start), block.size());
        const std::string_view line(block.data() + start, end - start);
        // The name must begin the line and is compared without regard to case. A line written
        // "Location :", with a blank before the colon, does not match.
        if (line.size() >= kName.size() && LowerCase(Text(line.substr(0, kName.size()))) == kName) {
            return Text(TrimmedOfBlanks(line.substr(kName.size())));
        }
        start = end + 2;
    }
    return Text();
}

std::optional<HopTarget> RedirectTarget(const HopTarget& from, const Text& location) {
    if (location.empty()) return std::nullopt;
    const UrlReference next =
        ResolveUrlReference(ParseUrlReference(from.RequestedUrl()), ParseUrlReference(location));
    const Text scheme = LowerCase(next.scheme.value_or(Text()));
    if ((scheme != "http" && scheme != "https") || !next.authority) return std::nullopt;

    HopTarget target;
    target.https = scheme == "https";
    target.scheme = scheme;
    // User information is dropped: a service does not hand out credentials through a redirect.
    Text hostAndPort = next.authority->substr(next.authority->rfind('@') + 1);
    target.port = target.https ? 443 : 80;
    // When the authority has no '@', rfind gave npos, and npos + 1 wrapped to 0, which kept the
    // authority whole. The last colon is taken as the port separator. An empty port keeps the
    // scheme's default; more than five characters, or any non-digit, rejects the redirect.
    if (const std::size_t colon = hostAndPort.rfind(':'); colon != Text::npos) {
        const Text port = hostAndPort.substr(colon + 1);
        hostAndPort.erase(colon);
        if (!port.empty()) {
            if (port.size() > 5 || port.find_first_not_of("0123456789") != Text::npos) return std::nullopt;
            // At most five digits, so stoi cannot overflow. Values up to 99999 get through here,
            // and IsUsable below rejects any of them above 65535.
            target.port = static_cast<std::int32_t>(std::stoi(port));
        }
    }
    target.host = LowerCase(hostAndPort);
    // The fragment stays with the client; an empty path is the root.
    Text path = next.path.empty() ? Text("/") : next.path;
    if (next.query) path += "?" + *next.query;
    // The query is escaped together with the path. If the Location names path "/a b" and query
    // "x=1", the request target is "/a%20b?x=1".
    target.path = EscapedForRequestLine(path);
    // This also rejects a host left empty by an authority such as ":8080".
    if (!IsUsable(target)) return std::nullopt;
    return target;
}

}  // namespace seo
