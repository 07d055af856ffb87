#include <cstdlib>

#include "http/proxy_address.h"
#include "http/proxy_environment.h"
#include "http/system_proxy.h"

namespace seo {

Text SystemProxyFor(const HopTarget& hop) {
    // No such proxy serves this machine, and the variables have no way to say it should.
    if (IsLoopbackHost(hop.host)) return Text();
    return ProxyFromEnvironment([](const char* name) -> const char* { return std::getenv(name); }, hop);
}

}  // namespace seo
