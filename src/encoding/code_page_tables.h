#pragma once
// The code page 936 tables, written at build time by table_generator/ from the C library's
// converter and compiled in, so conversion needs no converter at run time.
#include <cstdint>

namespace seo::code_page_tables {

// The bytes of one character, first byte lowest, and their count in the top byte; 0 where
// the character or byte sequence has no counterpart.
using Encoded = std::uint32_t;

// Code page 936 to UTF-8: whether a byte leads a pair (all leads are 0x80 or above), a byte
// on its own, and a pair at (lead - 0x80) << 8 | trail.
extern const bool kLead[256];
extern const Encoded kSingle[256];
extern const Encoded kPair[0x8000];

// A character of the Basic Multilingual Plane to its code page 936 bytes.
extern const Encoded kAnsi[0x10000];

}  // namespace seo::code_page_tables
