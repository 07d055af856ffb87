#pragma once
// The proxy the user has set for the whole system, for requests whose caller names none:
// the environment's proxy variables on Linux (system_proxy_posix.cpp), the current user's
// Internet Options on Windows (system_proxy_win32.cpp). Safe from many threads at once.
#include "http/hop_target.h"
#include "text/types.h"

namespace seo {

// The libcurl proxy URL for a request to `hop`, or empty for a direct connection. The setting
// is looked up afresh for every call, so a change applies to the next request. Requests to this
// machine go direct, unless Internet Options' bypass list holds "<-loopback>".
Text SystemProxyFor(const HopTarget& hop);

}  // namespace seo
