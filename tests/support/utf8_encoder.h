// Code points written as UTF-8 by hand, for tests that check the program's converters and
// readers, so that none of them is checked against itself.
#pragma once

#include <string>

namespace seo::test {

// Any code point up to U+10FFFF, in one to four bytes; surrogates are written as they come.
void AppendUtf8(std::string& out, char32_t code);
std::string Utf8Of(char32_t code);

}  // namespace seo::test
