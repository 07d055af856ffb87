/*
 * Chooses a proxy from environment variables read through an injected lookup. ProxyFromEnvironment
 * first asks whether no_proxy exempts the hop. It then reads the variable for the hop's scheme,
 * then all_proxy, trying each lower-case name before its upper-case one. NoProxyExempts walks the
 * list entry by entry and splits off an optional port. It compares a dotted-quad host by address
 * range and any other host by domain suffix.
 */
#include "http/proxy_environment.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "http/proxy_address.h"
#include "text/text_ops.h"

namespace seo {
namespace {

bool IsListSeparator(char c) { return c == ',' || c == ' ' || c == '\t'; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string_view WithoutTrailingDot(std::string_view name) {
    if (!name.empty() && name.back() == '.') name.remove_suffix(1);
    return name;
}

// A port of one to five digits; -1, which no request has, for anything else.
int PortNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return -1;
    }
    // ToInteger is reached only with one to five digits, so the result lies between 0 and 99999
    // and is compared as it is.
    return ToInteger(Text(digits));
}

// Takes a ":port" off the entry, if it has one; an IPv6 address's own colons are no port.
std::optional<int> SplitPort(std::string_view& entry) {
    // Bracketed form: the brackets are stripped even when no port follows. "[::1]:8080" gives
    // "::1" and 8080, and "[::1]" gives "::1" with no port. Anything else after ']' gives -1, so
    // the entry applies to no request. A missing ']' leaves the entry unchanged, with no port.
    if (!entry.empty() && entry.front() == '[') {
        const std::size_t close = entry.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view after = entry.substr(close + 1);
        entry = entry.substr(1, close - 1);
        if (after.empty()) return std::nullopt;
        return after.front() == ':' ? PortNumber(after.substr(1)) : -1;
    }
    const std::size_t colon = entry.find(':');
    // An unbracketed entry with two or more colons is kept whole and has no port.
    if (colon == std::string_view::npos || entry.find(':', colon + 1) != std::string_view::npos) return std::nullopt;
    const std::string_view digits = entry.substr(colon + 1);
    entry = entry.substr(0, colon);
    return PortNumber(digits);
}

bool MatchesAddress(std::string_view entry, std::uint32_t address) {
    // 32 bits means the entry must equal the address exactly.
    int bits = 32;
    if (const std::size_t slash = entry.find('/'); slash != std::string_view::npos) {
        // As libcurl reads it: the digits that lead, none counting as 0, and 0 as the one address.
        std::string_view digits = entry.substr(slash + 1);
        digits = digits.substr(0, std::min(digits.find_first_not_of("0123456789"), digits.size()));
        if (digits.size() > 2) return false;
        bits = digits.empty() ? 0 : ToInteger(Text(digits));
        if (bits > 32) return false;
        if (bits == 0) bits = 32;
        entry = entry.substr(0, slash);
    }
    const std::optional<std::uint32_t> network = ParseIpv4(entry);
    if (!network) return false;
    // bits is between 1 and 32 here, so the shift runs from 0 to 31 and never by the full width.
    const std::uint32_t mask = ~std::uint32_t{0} << (32 - bits);
    return (address & mask) == (*network & mask);
}

bool MatchesName(std::string_view entry, std::string_view host) {
    // "*.example.com" first loses the '*' and then its leading dot, so it matches exactly as
    // "example.com" does.
    if (entry.starts_with("*.")) entry.remove_prefix(1);
    if (entry.starts_with('.')) entry.remove_prefix(1);
    entry = WithoutTrailingDot(entry);
    host = WithoutTrailingDot(host);
    if (entry.empty() || entry.size() > host.size()) return false;
    const std::string_view tail = host.substr(host.size() - entry.size());
    if (!EqualIgnoringCase(tail, entry)) return false;
    return tail.size() == host.size() || host[host.size() - entry.size() - 1] == '.';
}

const char* FirstSet(const EnvironmentLookup& lookup, const char* lower, const char* upper) {
    const char* value = lookup(lower);
    // The upper-case name is read only when the lower-case one is unset, so a set but empty
    // lower-case value wins. A null upper skips the fallback, and http_proxy depends on that.
    return (value || !upper) ? value : lookup(upper);
}

}  // namespace

bool NoProxyExempts(const Text& noProxy, const Text& host, int port) {
    // Only '*' as the entire value exempts everything.
    if (noProxy == "*") return true;
    std::string_view list(noProxy);
    const std::optional<std::uint32_t> address = ParseIpv4(host);
    while (!list.empty()) {
        std::size_t end = 0;
        while (end < list.size() && !IsListSeparator(list[end])) ++end;
        std::string_view entry = list.substr(0, end);
        list.remove_prefix(end);
        while (!list.empty() && IsListSeparator(list.front())) list.remove_prefix(1);
        // An empty entry arises only when the list begins with a separator, since each pass also
        // removes the separators after its entry.
        if (entry.empty()) continue;

        const std::optional<int> entryPort = SplitPort(entry);
        // An entry with a port is passed over when that port differs from the request's, and a
        // malformed port (-1) makes it pass over every request. An entry without a port applies to
        // any port.
        if (entryPort && *entryPort != port) continue;
        // A host that parses as a dotted quad is compared only by address, so a name entry such as
        // "localhost" cannot match it: ParseIpv4 fails on the entry.
        const bool matches = address ? MatchesAddress(entry, *address) : MatchesName(entry, host);
        if (matches) return true;
    }
    return false;
}

Text ProxyFromEnvironment(const EnvironmentLookup& lookup, const HopTarget& hop) {
    if (const char* noProxy = FirstSet(lookup, "no_proxy", "NO_PROXY");
        noProxy && NoProxyExempts(noProxy, hop.host, hop.port)) {
        return Text();
    }
    const char* value =
        hop.https ? FirstSet(lookup, "https_proxy", "HTTPS_PROXY") : FirstSet(lookup, "http_proxy", nullptr);
    if (!value) value = FirstSet(lookup, "all_proxy", "ALL_PROXY");
    if (!value) return Text();
    // A set but empty value stays empty through WithProxyScheme, which means a direct connection.
    return WithProxyScheme(Trim(value));
}

}  // namespace seo
