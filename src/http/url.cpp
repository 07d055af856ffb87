/*
 * Pulls host, port and path out of a URL by substring search, where positions count from 1 and -1
 * means no match. Both host helpers lower-case the URL and keep what lies between the scheme
 * marker and the next "/", differing in how they cut that down to its last labels. SplitUrl
 * extracts the host text once and hands it to WithoutPort, PortOf and PathAfterHost.
 */
#include "http/url.h"

#include <algorithm>
#include <vector>

#include "text/text_ops.h"

namespace seo {
namespace {

Text HostWithoutLevels(const Text& url, bool mainDomainOnly) {
    Text v = LowerCase(url);
    // The added "/" means a URL without a path still has a "/" to end the host at.
    if (Right(v, 1) != "/") v += "/";
    if (Left(v, 8) == "https://") {
        v = TextBetween(v, "https://", "/");
    } else {
        if (Find(v, "http://") == -1) v = "http://" + v;
        v = TextBetween(v, "http://", "/");
    }
    if (mainDomainOnly) {
        const TextArray labels = Split(v, ".");
        const int n = labels.Count();
        // With labels "www", "example" and "com" this keeps "example.com"; a ":port" stays on the
        // last label.
        if (n > 1) v = labels.At(n - 1) + "." + labels.At(n);
    }
    return v;
}

Text HostWithLevels(const Text& url, bool mainDomainOnly, std::int32_t levels) {
    Text v = Replace(LowerCase(url), "http://", Text(), 1, 0, true);
    v = Replace(v, "https://", Text(), 1, 0, true);
    const int slash = Find(v, "/");
    if (slash != -1) v = Left(v, slash - 1);

    // Stepping left from dot to dot, as repeated reverse finds would, from one list of the
    // dots, so a long host costs one scan whatever the count.
    const auto length = static_cast<std::int64_t>(v.size());
    std::vector<int> dots;
    for (int at = Find(v, "."); at != -1; at = Find(v, ".", at + 1)) dots.push_back(at);
    // The dot before position `pos`, or -1.
    auto dotBefore = [&dots](int pos) {
        if (pos == -1) return -1;
        const auto it = std::lower_bound(dots.begin(), dots.end(), pos);
        return it == dots.begin() ? -1 : *(it - 1);
    };
    int pos = static_cast<int>(length);
    // For "a.b.example.com" (length 15, dots at 2, 4 and 12) and one level, pos becomes 12 and d
    // becomes 4: with mainDomainOnly the last 11 bytes, "example.com", are kept; otherwise e is 2
    // and "b.example.com" is kept.
    for (std::int32_t i = 0; i < levels && pos != -1; ++i) pos = dotBefore(pos);
    const int d = dotBefore(pos);

    if (mainDomainOnly) return Right(v, length - d);
    if (d != -1) {
        const int e = dotBefore(d);
        if (e != -1) v = Right(v, length - e);
    }
    return v;
}

Text WithoutPort(const Text& hostAndPort) {
    const int colon = Find(hostAndPort, ":");
    return colon == -1 ? hostAndPort : Left(hostAndPort, colon - 1);
}

std::int32_t PortOf(const Text& url, const Text& hostAndPort) {
    // The digits after the last ":" become the port, so "example.com:8080" gives 8080; with no
    // colon, only the URL's first five bytes choose between 443 and 80.
    if (Find(hostAndPort, ":") != -1) {
        const int last = ReverseFind(hostAndPort, ":");
        return ToInteger(Right(hostAndPort, static_cast<std::int64_t>(hostAndPort.size()) - last));
    }
    return LowerCase(Left(url, 5)) == "https" ? 443 : 80;
}

Text PathAfterHost(const Text& url, const Text& host) {
    const int a = Find(url, host, 1, true);
    const int b = Find(url, "/", a, true);
    if (b == -1) return "/";
    return Right(url, static_cast<std::int64_t>(url.size()) - b + 1);
}

}  // namespace

Text UrlHost(const Text& url, bool mainDomainOnly, bool keepPort,
             std::optional<std::int32_t> domainLevels) {
    Text v = domainLevels ? HostWithLevels(url, mainDomainOnly, *domainLevels)
                          : HostWithoutLevels(url, mainDomainOnly);
    if (keepPort) return v;
    return WithoutPort(v);
}

std::int32_t UrlPort(const Text& url) { return PortOf(url, HostWithoutLevels(url, false)); }

Text UrlPath(const Text& url) { return PathAfterHost(url, UrlHost(url)); }

UrlParts SplitUrl(const Text& url) {
    const Text hostAndPort = HostWithoutLevels(url, false);
    UrlParts parts{WithoutPort(hostAndPort), PortOf(url, hostAndPort), Text()};
    parts.path = PathAfterHost(url, parts.host);
    return parts;
}

}  // namespace seo
