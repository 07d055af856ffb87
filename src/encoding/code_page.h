#pragma once
// Conversion between the program's code page 936 texts and UTF-8.
//
// A character that code page 936 cannot hold becomes "?"; every invalid UTF-8 sequence
// (one maximal ill-formed subpart, as a decoder reads one U+FFFD) becomes one "?".
// The empty text gives the empty text. Output is sized from the conversion, never cut.
// Safe to call from many threads at once.
#include <cstddef>

#include "text/types.h"
#include "text/utf8_text.h"

namespace seo {

// Code page 936 text in, UTF-8 text out. 0x80 is the euro sign. A byte that cannot start
// a character (0xFF, or a lead byte at the very end) becomes "?"; a lead byte whose next
// byte is a valid trail byte but whose pair is unassigned becomes one "?" for the pair;
// a lead byte followed by a byte that cannot be a trail byte becomes "?" and the next
// byte is read on its own, so ASCII after a broken character is never swallowed.
Utf8Text AnsiToUtf8(const Text& text);
Utf8Text AnsiToUtf8(const char* data, std::size_t size);

// UTF-8 text in, code page 936 text out.
Text Utf8ToAnsi(Utf8View text);

// While one lives, counts the characters that Utf8ToAnsi on its thread wrote as "?" because code
// page 936 cannot carry them (or because their UTF-8 was broken), whichever routine called it.
// Counts nest: an inner count's characters are added to the outer one when it ends.
class UnrepresentableCount;

// For readers that write code page 936 without Utf8ToAnsi: adds their characters written as "?"
// to the calling thread's count.
void CountUnrepresentable(std::size_t characters);

class UnrepresentableCount {
public:
    UnrepresentableCount();
    ~UnrepresentableCount();
    UnrepresentableCount(const UnrepresentableCount&) = delete;
    UnrepresentableCount& operator=(const UnrepresentableCount&) = delete;

    std::size_t Characters() const { return characters_; }

private:
    friend void CountUnrepresentable(std::size_t characters);
    UnrepresentableCount* outer_;
    std::size_t characters_ = 0;
};

}  // namespace seo
