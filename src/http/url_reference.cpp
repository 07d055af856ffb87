/*
 * Splits a URL reference into scheme, authority, path, query and fragment, resolves one reference
 * against a base, and writes the result back out. ParseUrlReference cuts at a valid leading
 * scheme, then "//", "?" and "#", in that order. ResolveUrlReference takes each component from
 * either the reference or the base, building relative paths with MergePaths and clearing "." and
 * ".." with RemoveDotSegments. ComposeUrlReference puts the delimiters back.
 */
#include "http/url_reference.h"

#include <cstddef>
#include <string_view>

namespace seo {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The length of a leading "scheme:" without its colon, or 0 when the text starts with none.
std::size_t SchemeLength(const Text& text) {
    if (text.empty() || !IsAsciiLetter(text[0])) return 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ':') return i;
        const bool ok = IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!ok) return 0;
    }
    return 0;
}

// Moves the last segment of `output`, with the "/" before it, out (section 5.2.4, step 2C).
void DropLastSegment(Text& output) {
    const std::size_t slash = output.rfind('/');
    // With no "/" the whole output goes, so "a" becomes empty, while "/a/b" becomes "/a".
    output.erase(slash == Text::npos ? 0 : slash);
}

// Section 5.2.4.
Text RemoveDotSegments(Text input) {
    Text output;
    std::size_t at = 0;  // the input still to read starts here
    auto rest = [&] { return std::string_view(input).substr(at); };
    // Example: "/a/b/../c/./d" copies "/a" and "/b", drops "/b" at "/../", then copies "/c" and
    // "/d", giving "/a/c/d".
    while (at < input.size()) {
        const std::string_view in = rest();
        if (in.starts_with("../")) {
            at += 3;
        } else if (in.starts_with("./")) {
            at += 2;
        } else if (in.starts_with("/./")) {
            // Skipping two bytes leaves the "/" in place as the start of the next segment, while
            // "../" and "./" are dropped whole.
            at += 2;
        } else if (in == "/.") {
            // A final "/." or "/.." is rewritten in the input to "/" without moving at, so the
            // next pass copies that "/" as the last segment.
            input.replace(at, 2, "/");
        } else if (in.starts_with("/../")) {
            at += 3;
            DropLastSegment(output);
        } else if (in == "/..") {
            input.replace(at, 3, "/");
            DropLastSegment(output);
        } else if (in == "." || in == "..") {
            at = input.size();
        } else {
            // A segment runs from at, including any leading "/", up to the next "/" after it.
            const std::size_t end = input.find('/', at + 1);
            const std::size_t stop = end == Text::npos ? input.size() : end;
            output.append(input, at, stop - at);
            at = stop;
        }
    }
    return output;
}

// Section 5.2.3.
Text MergePaths(const UrlReference& base, const Text& referencePath) {
    // For base path "/a/b" and reference "c" the result is "/a/c"; a base path with no "/"
    // contributes nothing.
    if (base.authority && base.path.empty()) return "/" + referencePath;
    const std::size_t slash = base.path.rfind('/');
    if (slash == Text::npos) return referencePath;
    return base.path.substr(0, slash + 1) + referencePath;
}

}  // namespace

UrlReference ParseUrlReference(const Text& text) {
    UrlReference r;
    std::size_t at = 0;
    if (const std::size_t length = SchemeLength(text); length > 0) {
        r.scheme = text.substr(0, length);
        at = length + 1;
    }
    if (text.compare(at, 2, "//") == 0) {
        const std::size_t end = text.find_first_of("/?#", at + 2);
        const std::size_t stop = end == Text::npos ? text.size() : end;
        r.authority = text.substr(at + 2, stop - at - 2);
        at = stop;
    }
    const std::size_t pathEnd = text.find_first_of("?#", at);
    r.path = text.substr(at, (pathEnd == Text::npos ? text.size() : pathEnd) - at);
    at = pathEnd == Text::npos ? text.size() : pathEnd;
    if (at < text.size() && text[at] == '?') {
        const std::size_t end = text.find('#', at);
        const std::size_t stop = end == Text::npos ? text.size() : end;
        r.query = text.substr(at + 1, stop - at - 1);
        at = stop;
    }
    // Only "#" can stand at at here, since path and query both end at it or at the end of the
    // text.
    if (at < text.size()) r.fragment = text.substr(at + 1);
    return r;
}

UrlReference ResolveUrlReference(const UrlReference& base, const UrlReference& reference) {
    // Section 5.2.2, strict: a scheme in the reference always starts afresh.
    UrlReference t;
    if (reference.scheme) {
        t = reference;
        t.path = RemoveDotSegments(reference.path);
    } else if (reference.authority) {
        t = reference;
        t.scheme = base.scheme;
        t.path = RemoveDotSegments(reference.path);
    } else {
        t.scheme = base.scheme;
        t.authority = base.authority;
        // An empty reference path keeps the base path, and keeps the base query unless the
        // reference brings one; the fragment always comes from the reference.
        if (reference.path.empty()) {
            t.path = base.path;
            t.query = reference.query ? reference.query : base.query;
        } else {
            // For base "/a/b" and reference "../c", the merge gives "/a/../c" and dot removal
            // turns that into "/c".
            t.path = RemoveDotSegments(reference.path.starts_with('/') ? reference.path
                                                                       : MergePaths(base, reference.path));
            t.query = reference.query;
        }
        t.fragment = reference.fragment;
    }
    return t;
}

Text ComposeUrlReference(const UrlReference& r) {
    Text text;
    // A present but empty component still writes its delimiter, so a parsed "?" with nothing after
    // it survives composing.
    if (r.scheme) text += *r.scheme + ":";
    if (r.authority) text += "//" + *r.authority;
    text += r.path;
    if (r.query) text += "?" + *r.query;
    if (r.fragment) text += "#" + *r.fragment;
    return text;
}

}  // namespace seo
