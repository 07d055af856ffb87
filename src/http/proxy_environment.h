#pragma once
// The proxy that the usual environment variables name, read as libcurl reads them. Pure
// functions of what the lookup gives, so they can be tested on any platform.
#include <functional>

#include "http/hop_target.h"
#include "text/types.h"

namespace seo {

// The value of an environment variable, or null when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// The libcurl proxy URL for a request to `hop`, or empty for a direct connection:
// - http URLs: http_proxy, in lower case only (a CGI program gets HTTP_PROXY from a request's
//   own "Proxy:" header, so libcurl never trusts the upper-case name for http);
// - https URLs: https_proxy, else HTTPS_PROXY;
// - either, when its own variable is not set: all_proxy, else ALL_PROXY. libcurl uses it, and
//   the tools that set a proxy for a whole session often set only it (as a SOCKS proxy);
// - a variable that is set but empty means no proxy, as it does to libcurl;
// - none of them when no_proxy (else NO_PROXY) exempts the host, see NoProxyExempts.
Text ProxyFromEnvironment(const EnvironmentLookup& lookup, const HopTarget& hop);

// Whether a no_proxy list exempts a request to host:port. As libcurl reads the list: "*" as the
// whole value exempts every host; otherwise names separated by commas or blanks, each matching the host
// itself and every name under it ("example.com" and ".example.com" both match example.com and
// www.example.com), letter case ignored, a trailing dot ignored; an IPv4 host matches an equal
// address or a CIDR range ("10.0.0.0/8"). Two forms that libcurl never matches are read as
// other programs read them rather than ignored: "host:port" exempts that port only, and a
// leading "*." is read as ".".
bool NoProxyExempts(const Text& noProxy, const Text& host, int port);

}  // namespace seo
