/*
 * Reads proxy settings in their text form: a proxy list of entries, optionally written
 * "scheme=address", and a bypass list. ProxyFromInternetOptionsList prefers the entry for the
 * URL's scheme, then an entry for every scheme, then a socks one. It returns the choice as a
 * libcurl proxy URL with a default port. BypassListExempts exempts loopback hosts unless told not
 * to, then tests each bypass entry against the hop. An entry can match on an optional scheme, an
 * optional port and a host pattern with '*'.
 */
#include "http/proxy_internet_options.h"

#include <string_view>
#include <vector>

#include "http/proxy_address.h"
#include "text/text_ops.h"

namespace seo {
namespace {

bool IsEntrySeparator(char c) { return c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::vector<std::string_view> Entries(std::string_view list) {
    std::vector<std::string_view> entries;
    while (!list.empty()) {
        std::size_t end = 0;
        while (end < list.size() && !IsEntrySeparator(list[end])) ++end;
        if (end > 0) entries.push_back(list.substr(0, end));
        // Every separator ends an entry, so ";;" gives an empty run that is not kept; the last
        // entry needs no separator after it.
        list.remove_prefix(end == list.size() ? end : end + 1);
    }
    return entries;
}

// An address whose host part ends without ":port" gets the platform's default for its kind.
Text WithDefaultPort(std::string_view address, const char* defaultPort) {
    const std::size_t mark = address.find("://");
    const std::size_t hostStart = mark == std::string_view::npos ? 0 : mark + 3;
    // Only the scheme and host part are kept, so a path after the host is dropped. Colons inside
    // brackets do not count as a port: "proxy" becomes "proxy:80", "[::1]" gets the default, and
    // "[::1]:3128" keeps its own port.
    const std::size_t hostEnd = std::min(address.find('/', hostStart), address.size());
    const std::string_view hostPart = address.substr(hostStart, hostEnd - hostStart);
    const std::size_t bracket = hostPart.rfind(']');
    const std::size_t colon = hostPart.rfind(':');
    const bool hasPort = colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket);
    Text result(address.substr(0, hostEnd));
    if (!hasPort) result += defaultPort;
    return result;
}

// "*" matches any run of characters, letter case ignored.
bool WildcardMatches(std::string_view pattern, std::string_view text) {
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && lower(pattern[p]) == lower(text[t])) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            // After a mismatch the latest '*' takes one more character of the text and matching
            // resumes after it. Example: "*.b" against "a.b" first fails '.' against 'a', then the
            // star takes 'a' and ".b" matches.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Stars left at the end of the pattern match an empty remainder, so "a*" matches "a".
    return p == pattern.size();
}

bool EntryExempts(std::string_view entry, const HopTarget& hop) {
    // "<local>" exempts only hosts with no dot at all, such as "intranet"; a dotted IPv4 address
    // is not one of them.
    if (LowerCase(Text(entry)) == "<local>") return hop.host.find('.') == Text::npos;
    if (const std::size_t mark = entry.find("://"); mark != std::string_view::npos) {
        if (LowerCase(Text(entry.substr(0, mark))) != hop.scheme) return false;
        entry.remove_prefix(mark + 3);
    }
    while (!entry.empty() && entry.back() == '/') entry.remove_suffix(1);
    const std::size_t bracket = entry.rfind(']');
    const std::size_t colon = entry.rfind(':');
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket) &&
        entry.find(':') == colon) {
        const std::string_view port = entry.substr(colon + 1);
        if (port != "*" && (port.empty() || port.find_first_not_of("0123456789") != std::string_view::npos ||
                            port.size() > 5 || ToInteger(Text(port)) != hop.port)) {
            return false;
        }
        entry = entry.substr(0, colon);
    }
    // An entry left empty, once its scheme and port are removed, exempts nothing.
    return !entry.empty() && WildcardMatches(entry, hop.host);
}

}  // namespace

Text ProxyFromInternetOptionsList(const Text& list, bool https) {
    const std::string_view wanted = https ? "https" : "http";
    std::string_view specific;
    std::string_view generic;
    std::string_view socks;
    for (const std::string_view entry : Entries(list)) {
        const std::size_t equals = entry.find('=');
        const std::size_t mark = entry.find("://");
        // An entry without '=', or whose "://" comes before its '=', serves every scheme; only the
        // first such entry counts.
        if (equals == std::string_view::npos || (mark != std::string_view::npos && mark < equals)) {
            if (generic.empty()) generic = entry;
            continue;
        }
        const Text scheme = LowerCase(Text(entry.substr(0, equals)));
        const std::string_view address = entry.substr(equals + 1);
        // An entry such as "http=" with nothing after it is skipped, so a later "http=" entry can
        // still be taken.
        if (address.empty()) continue;
        if (scheme == wanted && specific.empty()) specific = address;
        if (scheme == "socks" && socks.empty()) socks = address;
    }
    if (!specific.empty()) return WithProxyScheme(WithDefaultPort(specific, ":80"));
    if (!generic.empty()) return WithProxyScheme(WithDefaultPort(generic, ":80"));
    if (!socks.empty()) {
        const Text address = WithDefaultPort(socks, ":1080");
        return address.find("://") == Text::npos ? "socks4://" + address : address;
    }
    return Text();
}

bool BypassListTakesLoopback(const Text& bypass) {
    for (const std::string_view entry : Entries(bypass)) {
        if (LowerCase(Text(entry)) == "<-loopback>") return true;
    }
    return false;
}

bool BypassListExempts(const Text& bypass, const HopTarget& hop) {
    // A loopback host is exempt unless the list holds "<-loopback>". With that entry present, a
    // loopback host is checked against the entries like any other host.
    if (IsLoopbackHost(hop.host) && !BypassListTakesLoopback(bypass)) return true;
    for (const std::string_view entry : Entries(bypass)) {
        if (EntryExempts(entry, hop)) return true;
    }
    return false;
}

}  // namespace seo
