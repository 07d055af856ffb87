#pragma once
// Where one hop of a request goes: the caller's URL taken apart once, or where a redirect's
// Location leads from the URL the hop before it requested. Pure functions, safe from any thread.
#include <cstdint>
#include <optional>

#include "text/types.h"

namespace seo {

struct HopOrigin {
    Text scheme;
    Text host;
    Text port;
    bool operator==(const HopOrigin&) const = default;
};

struct HopTarget {
    bool https = false;
    Text scheme;  // "https" or "http"
    Text host;    // lower case, without the port
    std::int32_t port = 0;
    Text path;  // the request target: as the caller wrote it, or resolved from a Location

    HopOrigin AsOrigin() const;
    // What libcurl connects to: the origin alone, since the request target carries the path.
    Text ConnectUrl() const;
    // The request target through a plain http proxy, which names the whole URL.
    Text AbsoluteTarget() const;
    // The URL this hop requests, which a relative Location is read against.
    Text RequestedUrl() const;
};

// The caller's URL: host, port and path as the URL decomposition gives them.
HopTarget TargetOf(const Text& url);

// A host and port libcurl can be handed as they are.
bool IsUsable(const HopTarget& target);

// The value of the first Location line of a header block (CR LF line ends), trimmed; empty
// when there is none.
Text LocationOf(const Text& block);

// Where `location` leads from the URL `from` requested: the reference is resolved against that
// URL, never against the origin alone; user information and the fragment are dropped, and
// bytes a request line cannot carry are escaped. Absent when it names no usable http or https
// URL.
std::optional<HopTarget> RedirectTarget(const HopTarget& from, const Text& location);

}  // namespace seo
