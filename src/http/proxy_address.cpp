#include "http/proxy_address.h"

#include <algorithm>

#include "text/text_ops.h"

namespace seo {

std::optional<std::uint32_t> ParseIpv4(std::string_view text) {
    std::uint32_t address = 0;
    int parts = 0;
    while (parts < 4) {
        std::size_t digits = 0;
        std::uint32_t part = 0;
        // Each part takes at most three digits, so "1234.1.1.1" fails at the '4', where a dot is
        // expected. Leading zeros are accepted: "010" reads as 10.
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && digits < 3) {
            part = part * 10 + static_cast<std::uint32_t>(text[digits] - '0');
            ++digits;
        }
        if (digits == 0 || part > 255) return std::nullopt;
        address = (address << 8) | part;
        text.remove_prefix(digits);
        ++parts;
        if (parts < 4) {
            if (text.empty() || text.front() != '.') return std::nullopt;
            text.remove_prefix(1);
        }
    }
    if (!text.empty()) return std::nullopt;
    return address;
}

bool IsLoopbackHost(const Text& host) {
    const Text name = LowerCase(host);
    constexpr std::string_view kLocal = "localhost";
    constexpr std::string_view kUnderLocal = ".localhost";
    if (name == kLocal || name == "localhost.") return true;
    // The trailing dot is dropped before the suffix test, so "a.localhost." matches too; an empty
    // name stays empty.
    const std::string_view bare = std::string_view(name).substr(0, name.size() - (name.ends_with('.') ? 1 : 0));
    if (bare.ends_with(kUnderLocal)) return true;
    if (name == "::1" || name == "[::1]") return true;
    const std::optional<std::uint32_t> address = ParseIpv4(name);
    return address && (*address >> 24) == 127;
}

Text WithProxyScheme(const Text& address) {
    if (address.empty() || address.find("://") != Text::npos) return address;
    return "http://" + address;
}

bool ProxyNamesWholeUrl(const Text& curlProxy) {
    const std::size_t mark = curlProxy.find("://");
    // An address without a scheme counts as http, as WithProxyScheme would make it; an empty one
    // names no proxy.
    if (mark == Text::npos) return !curlProxy.empty();
    const Text scheme = LowerCase(curlProxy.substr(0, mark));
    return scheme == "http" || scheme == "https";
}

Text ProxyShown(const Text& curlProxy) {
    const std::size_t mark = curlProxy.find("://");
    const std::size_t start = mark == Text::npos ? 0 : mark + 3;
    const std::size_t end = std::min(curlProxy.find_first_of("/?#", start), curlProxy.size());
    const std::size_t at = curlProxy.rfind('@', end);
    const std::size_t host = (at == Text::npos || at < start) ? start : at + 1;
    return curlProxy.substr(0, start) + curlProxy.substr(host, end - host);
}

}  // namespace seo
