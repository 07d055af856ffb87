#pragma once
// Small facts about proxies and the hosts a request goes to, shared by the caller's proxy and
// the one the user has set. Pure functions, safe from any thread.
#include <cstdint>
#include <optional>
#include <string_view>

#include "text/types.h"

namespace seo {

// The four bytes of a dotted-quad IPv4 address ("10.1.2.3"), most significant first; absent
// for anything else.
std::optional<std::uint32_t> ParseIpv4(std::string_view text);

// Whether the host is this machine by its very name: "localhost", a name under ".localhost",
// 127.0.0.0/8 or ::1.
bool IsLoopbackHost(const Text& host);

// A proxy address as libcurl takes it: one without a scheme is an http proxy.
Text WithProxyScheme(const Text& address);

// Whether a plain http request through this proxy (a libcurl proxy URL) names the whole URL in
// its request line, as it does to an http or https proxy; a SOCKS proxy only opens the
// connection, and the request goes through it as it would go direct.
bool ProxyNamesWholeUrl(const Text& curlProxy);

// The proxy URL as it may be shown: its scheme, host and port, without user name, password or
// anything after them.
Text ProxyShown(const Text& curlProxy);

}  // namespace seo
