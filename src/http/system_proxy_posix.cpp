#include <cstdlib>

#include "http/proxy_environment.h"
#include "http/system_proxy.h"

namespace seo {

Text SystemProxyFor(const HopTarget& hop) {
    return ProxyFromEnvironment([](const char* name) -> const char* { return std::getenv(name); }, hop);
}

}  // namespace seo
