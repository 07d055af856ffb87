// URL reference parsing and resolution over arbitrary bases and references, as a hostile
// service's Location header may hold: no reads out of bounds, parsing that gives back the
// text it split, dot-segment removal that leaves nothing more to remove, and redirect hops
// that can go on the wire.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

#include "http/hop_target.h"
#include "http/url_reference.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const seo::Text base = "http://" + in.ConsumeRandomLengthString(64);
    const seo::Text reference = in.ConsumeRemainingBytesAsString();

    const seo::UrlReference parsedBase = seo::ParseUrlReference(base);
    const seo::UrlReference parsed = seo::ParseUrlReference(reference);
    Check(seo::ComposeUrlReference(parsed) == reference);
    Check(parsedBase.scheme && parsedBase.authority);

    const seo::UrlReference target = seo::ResolveUrlReference(parsedBase, parsed);
    Check(target.scheme.has_value());
    // Read as a reference of its own, a target loses the dot segments it took over from the
    // base; after that, resolving gives it back unchanged.
    const seo::UrlReference clean = seo::ResolveUrlReference(parsedBase, target);
    Check(seo::ResolveUrlReference(parsedBase, clean) == clean);

    // A redirect hop names a usable host and a request target a request line can carry.
    if (const auto hop = seo::RedirectTarget(seo::TargetOf(base), reference)) {
        Check(seo::IsUsable(*hop));
        Check(!hop->path.empty() && hop->path[0] == '/');
        for (const char c : hop->path) {
            const auto byte = static_cast<unsigned char>(c);
            Check(byte > 0x20 && byte < 0x7F);
        }
    }
    return 0;
}
