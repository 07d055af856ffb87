#pragma once
// Where a reference such as a redirect's Location leads from the URL it came with: the five
// components of a URL reference and their resolution as RFC 3986 (section 5.2) lays it down.
// Byte for byte: nothing is escaped, decoded or case-folded. Pure functions, safe from any thread.
#include <optional>

#include "text/types.h"

namespace seo {

// A URL reference split at its delimiters; a component that is absent differs from an empty one.
struct UrlReference {
    std::optional<Text> scheme{};
    std::optional<Text> authority{};
    Text path{};
    std::optional<Text> query{};
    std::optional<Text> fragment{};
    bool operator==(const UrlReference&) const = default;
};

UrlReference ParseUrlReference(const Text& text);

// The target `reference` names when read against `base`, which should have a scheme.
UrlReference ResolveUrlReference(const UrlReference& base, const UrlReference& reference);

// The reference written out again, each present component with its delimiter.
Text ComposeUrlReference(const UrlReference& reference);

}  // namespace seo
