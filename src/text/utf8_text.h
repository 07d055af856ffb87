#pragma once
// UTF-8 text, kept apart from Text (code page 936) so that the compiler rejects a text that
// crosses without going through the encoders (AnsiToUtf8, Utf8ToAnsi).
#include <string>
#include <string_view>
#include <utility>

namespace seo {

// UTF-8 bytes owned elsewhere, the way std::string_view borrows them.
class Utf8View {
public:
    constexpr Utf8View() = default;
    // The caller vouches that the bytes are meant as UTF-8 (they need not be well formed).
    constexpr explicit Utf8View(std::string_view bytes) : bytes_(bytes) {}
    // A u8"..." literal is UTF-8 by the language's own rule, so it needs no vouching.
    Utf8View(const char8_t* literal)
        : bytes_(reinterpret_cast<const char*>(literal), std::char_traits<char8_t>::length(literal)) {}

    constexpr std::string_view Raw() const { return bytes_; }

private:
    std::string_view bytes_;
};

// UTF-8 bytes of its own.
class Utf8Text {
public:
    Utf8Text() = default;
    explicit Utf8Text(std::string bytes) : bytes_(std::move(bytes)) {}

    const std::string& Raw() const& { return bytes_; }
    // Hands the bytes over without a copy.
    std::string Raw() && { return std::move(bytes_); }

    operator Utf8View() const& { return Utf8View(bytes_); }

private:
    std::string bytes_;
};

}  // namespace seo
