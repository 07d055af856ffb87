#include "http/url_reference.h"

#include <gtest/gtest.h>

namespace seo {
namespace {

struct ResolveCase {
    const char* reference;
    const char* target;
};

Text Resolved(const char* base, const char* reference) {
    return ComposeUrlReference(ResolveUrlReference(ParseUrlReference(base), ParseUrlReference(reference)));
}

// The worked examples of RFC 3986, section 5.4, against its base URL.
constexpr ResolveCase kRfcExamples[] = {
    {"g:h", "g:h"},
    {"g", "http://a/b/c/g"},
    {"./g", "http://a/b/c/g"},
    {"g/", "http://a/b/c/g/"},
    {"/g", "http://a/g"},
    {"//g", "http://g"},
    {"?y", "http://a/b/c/d;p?y"},
    {"g?y", "http://a/b/c/g?y"},
    {"#s", "http://a/b/c/d;p?q#s"},
    {"g#s", "http://a/b/c/g#s"},
    {"g?y#s", "http://a/b/c/g?y#s"},
    {";x", "http://a/b/c/;x"},
    {"g;x", "http://a/b/c/g;x"},
    {"g;x?y#s", "http://a/b/c/g;x?y#s"},
    {"", "http://a/b/c/d;p?q"},
    {".", "http://a/b/c/"},
    {"./", "http://a/b/c/"},
    {"..", "http://a/b/"},
    {"../", "http://a/b/"},
    {"../g", "http://a/b/g"},
    {"../..", "http://a/"},
    {"../../", "http://a/"},
    {"../../g", "http://a/g"},
    // Abnormal examples.
    {"../../../g", "http://a/g"},
    {"../../../../g", "http://a/g"},
    {"/./g", "http://a/g"},
    {"/../g", "http://a/g"},
    {"g.", "http://a/b/c/g."},
    {".g", "http://a/b/c/.g"},
    {"g..", "http://a/b/c/g.."},
    {"..g", "http://a/b/c/..g"},
    {"./../g", "http://a/b/g"},
    {"./g/.", "http://a/b/c/g/"},
    {"g/./h", "http://a/b/c/g/h"},
    {"g/../h", "http://a/b/c/h"},
    {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
    {"g;x=1/../y", "http://a/b/c/y"},
    {"g?y/./x", "http://a/b/c/g?y/./x"},
    {"g?y/../x", "http://a/b/c/g?y/../x"},
    {"g#s/./x", "http://a/b/c/g#s/./x"},
    {"g#s/../x", "http://a/b/c/g#s/../x"},
    {"http:g", "http:g"},
};

TEST(UrlReference, ResolvesTheWorkedExamples) {
    for (const ResolveCase& c : kRfcExamples) {
        SCOPED_TRACE(c.reference);
        EXPECT_EQ(Resolved("http://a/b/c/d;p?q", c.reference), c.target);
    }
}

// What a service's Location header meets in practice: the requested path keeps its bytes, a
// base without a path resolves as "/", and the base's fragment never carries over.
constexpr ResolveCase kServiceCases[] = {
    {"b.php?x=1", "http://h:81/dir/sub/b.php?x=1"},
    {"?retry=1", "http://h:81/dir/sub/a.php?retry=1"},
    {"../up", "http://h:81/dir/up"},
    {"//other:82/p", "http://other:82/p"},
    {"https://s/x/../y", "https://s/y"},
};

TEST(UrlReference, ResolvesAgainstTheRequestedUrl) {
    for (const ResolveCase& c : kServiceCases) {
        SCOPED_TRACE(c.reference);
        EXPECT_EQ(Resolved("http://h:81/dir/sub/a.php?old=1#frag", c.reference), c.target);
    }
    EXPECT_EQ(Resolved("http://h", "g"), "http://h/g");
    EXPECT_EQ(Resolved("http://h/p a/\xB0\xA1", "x y"), "http://h/p a/x y");
}

TEST(UrlReference, ParsingKeepsAbsentApartFromEmpty) {
    EXPECT_EQ(ParseUrlReference("http://h?#"),
              (UrlReference{.scheme = "http", .authority = "h", .path = "", .query = "", .fragment = ""}));
    EXPECT_EQ(ParseUrlReference("a:b/c"), (UrlReference{.scheme = "a", .path = "b/c"}));
    // A colon after a slash makes no scheme.
    EXPECT_EQ(ParseUrlReference("./a:b"), (UrlReference{.path = "./a:b"}));
    EXPECT_EQ(ParseUrlReference("1a:b"), (UrlReference{.path = "1a:b"}));
}

}  // namespace
}  // namespace seo
