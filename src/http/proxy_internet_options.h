#pragma once
// The proxy list and bypass list of Windows' Internet Options, read as the platform reads them.
// Pure text work, so it is tested on every platform.
#include "http/hop_target.h"
#include "text/types.h"

namespace seo {

// The libcurl proxy URL that a proxy list names for a request of the scheme, or empty for a
// direct connection. Entries are separated by ";" or blanks: "scheme=host:port" serves that
// scheme, a bare "host:port" every scheme without an entry of its own, and "socks=host:port"
// (a SOCKS 4 proxy) what is left. The first fitting entry of its kind counts; an address
// without a port gets the platform's default: 80, or 1080 for SOCKS.
Text ProxyFromInternetOptionsList(const Text& list, bool https);

// Whether a bypass list exempts a request to `hop`. Entries are separated by ";" or blanks and
// compared without letter case: "<local>" is every host without a dot in its name; otherwise a
// host pattern where "*" stands for any run of characters ("*.corp.example", "10.*"), with an
// optional "scheme://" before it and ":port" after it, which must then match too. This machine
// (see IsLoopbackHost) is exempt without an entry, unless the list holds "<-loopback>".
bool BypassListExempts(const Text& bypass, const HopTarget& hop);

// Whether the list holds "<-loopback>": requests to this machine then take the proxy as well.
bool BypassListTakesLoopback(const Text& bypass);

}  // namespace seo
