#include "json/plain_json_object.h"

#include <array>
#include <cstring>
#include <limits>

#include "encoding/code_page_round_trip.h"

namespace seo {
namespace {

constexpr std::size_t kLongestExponentDigits = 4;

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

constexpr std::uint64_t HasZeroByte(std::uint64_t word) { return (word - kOnes) & ~word & kHighs; }

// Whether any of the eight bytes is below 0x20, a quote, a backslash or 0x80 and above.
constexpr bool NeedsALook(std::uint64_t word) {
    const std::uint64_t below = (word - kOnes * 0x20) & ~word & kHighs;
    return (below | HasZeroByte(word ^ (kOnes * '"')) | HasZeroByte(word ^ (kOnes * '\\')) | (word & kHighs)) != 0;
}

bool IsWhite(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The value of each byte as a hexadecimal digit; -1 for the others.
constexpr std::array<std::int8_t, 256> kHexValues = [] {
    std::array<std::int8_t, 256> values{};
    for (auto& value : values) value = -1;
    for (int c = '0'; c <= '9'; ++c) values[c] = static_cast<std::int8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) values[c] = static_cast<std::int8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) values[c] = static_cast<std::int8_t>(c - 'A' + 10);
    return values;
}();

// The code unit that the four hexadecimal digits at `digits` (either case) stand for; negative
// where they are not four such digits.
[[gnu::always_inline]] inline int CodeUnit(const unsigned char* digits) {
    const int a = kHexValues[digits[0]];
    const int b = kHexValues[digits[1]];
    const int c = kHexValues[digits[2]];
    const int d = kHexValues[digits[3]];
    return (a | b | c | d) < 0 ? -1 : a << 12 | b << 8 | c << 4 | d;
}

constexpr std::size_t kUnicodeEscapeLength = 6;  // \uXXXX

bool IsHighSurrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The character a one-character escape stands for; 0 where there is no such escape.
char Unescaped(unsigned char c) {
    switch (c) {
    case '"': return '"';
    case '\\': return '\\';
    case '/': return '/';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return 0;
    }
}

// Where a top-level string goes once an escape makes what it reads as differ from its bytes:
// one buffer for all of them, allocated at the first, with room for every string of the text
// (none reads longer than it is written) and for the four bytes a character's write takes.
struct Decoding {
    explicit Decoding(std::size_t textSize) : capacity(textSize + 4) {}

    char* Next() {
        if (!buffer) buffer.reset(new char[capacity]);
        return buffer.get() + used;
    }

    std::unique_ptr<char[]> buffer;
    std::size_t capacity;
    std::size_t used = 0;
};

// A string's characters: a part of the text, or of the decoding buffer.
struct Characters {
    std::size_t begin = 0;
    std::size_t length = 0;
    bool decoded = false;
};

class Scanner {
public:
    explicit Scanner(const Text& text)
        : in_(reinterpret_cast<const unsigned char*>(text.data())), size_(text.size()) {}

    void SkipWhite() {
        while (at_ < size_ && IsWhite(in_[at_])) ++at_;
    }
    bool AtEnd() const { return at_ == size_; }
    bool Take(unsigned char c) {
        if (at_ < size_ && in_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    std::size_t At() const { return at_; }
    // Characters the decoded strings hold as "?" because code page 936 cannot carry them.
    std::size_t Unrepresentable() const { return unrepresentable_; }

    // At the opening quote; leaves the position after the closing one. Where the caller asks,
    // tells where the characters are (with `decoding`, a string that holds an escape is
    // written there as the engine's text of it reads) and where the backslashes stand.
    bool String(Characters* characters = nullptr, Decoding* decoding = nullptr,
                std::vector<std::uint32_t>* escapes = nullptr) {
        if (!Take('"')) return false;
        const std::size_t begin = at_;
        std::size_t unwritten = at_;  // where the bytes not yet copied to `out` begin
        char* out = nullptr;          // set at the first escape, when decoding
        char* outBegin = nullptr;
        bool ended = false;  // an escaped NUL ends the engine's text; the rest is only checked
        while (at_ < size_) {
            if (in_[at_] >= 0x80) {
                // Runs of pairs: the second byte of a pair may be a quote's or a backslash's value.
                do {
                    if (at_ + 1 >= size_ || !pairs_.Contains(in_[at_], in_[at_ + 1])) return false;
                    at_ += 2;
                } while (at_ < size_ && in_[at_] >= 0x80);
                continue;
            }
            while (size_ - at_ >= 8) {
                std::uint64_t word;
                std::memcpy(&word, in_ + at_, 8);
                if (NeedsALook(word)) break;
                at_ += 8;
            }
            if (at_ >= size_) break;
            const unsigned char c = in_[at_];
            if (c == '"') {
                if (characters != nullptr) {
                    if (out != nullptr) {
                        if (!ended) out = Copy(unwritten, out);
                        characters->begin = decoding->used;
                        characters->length = static_cast<std::size_t>(out - outBegin);
                        characters->decoded = true;
                        decoding->used += characters->length;
                    } else {
                        characters->begin = begin;
                        characters->length = at_ - begin;
                    }
                }
                ++at_;
                return true;
            }
            if (c == '\\') {
                if (decoding != nullptr && out == nullptr) out = outBegin = decoding->Next();
                if (out != nullptr && !ended) out = Copy(unwritten, out);
                // Escapes come in runs: a web service writes every character beyond ASCII as one.
                do {
                    if (escapes != nullptr) escapes->push_back(static_cast<std::uint32_t>(at_));
                    if (!Escape(out, ended)) return false;
                } while (at_ < size_ && in_[at_] == '\\');
                unwritten = at_;
            } else if (c < 0x20) {
                return false;
            } else if (c < 0x80) {
                ++at_;
            }
        }
        return false;
    }

    bool Value(std::size_t depth) {
        SkipWhite();
        if (at_ >= size_) return false;
        switch (in_[at_]) {
        case '"': return String();
        case '{': return Container(depth, '}', true);
        case '[': return Container(depth, ']', false);
        case 't': return Word("true");
        case 'f': return Word("false");
        case 'n': return Word("null");
        default: return Number();
        }
    }

private:
    [[gnu::always_inline]] char* Copy(std::size_t from, char* out) const {
        if (at_ == from) return out;
        std::memcpy(out, in_ + from, at_ - from);
        return out + (at_ - from);
    }

    // At a backslash: checks the escape and leaves the position after it. With `out`, unless
    // the text has `ended`, writes what the engine's text reads there: a pair of surrogate
    // halves (two escapes, taken together) is a character beyond the Basic Multilingual Plane,
    // read as one "?"; a lone half reads as U+FFFD does.
    [[gnu::always_inline]] bool Escape(char*& out, bool& ended) {
        if (size_ - at_ < 2) return false;
        const unsigned char kind = in_[at_ + 1];
        if (kind != 'u') {
            const char c = Unescaped(kind);
            if (c == 0) return false;
            if (out != nullptr && !ended) *out++ = c;
            at_ += 2;
            return true;
        }
        if (size_ - at_ < kUnicodeEscapeLength) return false;
        const int unit = CodeUnit(in_ + at_ + 2);
        if (unit < 0) return false;
        at_ += kUnicodeEscapeLength;
        if (out == nullptr || ended) return true;
        if (unit == 0) {
            ended = true;
        } else if (IsHighSurrogate(unit) && size_ - at_ >= kUnicodeEscapeLength && in_[at_] == '\\' &&
                   in_[at_ + 1] == 'u' && IsLowSurrogate(CodeUnit(in_ + at_ + 2))) {
            *out++ = '?';
            ++unrepresentable_;
            at_ += kUnicodeEscapeLength;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            out += characters_.Write(0xFFFD, out);
            ++unrepresentable_;
        } else {
            const std::size_t written = characters_.Write(static_cast<std::uint16_t>(unit), out);
            if (*out == '?' && unit != '?') ++unrepresentable_;
            out += written;
        }
        return true;
    }

    // At the opening bracket of a nested object or array.
    bool Container(std::size_t depth, unsigned char close, bool object) {
        if (depth + 1 >= kMaxPlainJsonDepth) return false;
        ++at_;
        SkipWhite();
        if (Take(close)) return true;
        for (;;) {
            if (object) {
                SkipWhite();
                if (!String()) return false;
                SkipWhite();
                if (!Take(':')) return false;
            }
            if (!Value(depth + 1)) return false;
            SkipWhite();
            if (Take(close)) return true;
            if (!Take(',')) return false;
        }
    }

    bool Number() {
        Take('-');
        if (!Take('0') && !Digits()) return false;
        if (Take('.') && !Digits()) return false;
        if (Take('e') || Take('E')) {
            if (!Take('+')) Take('-');
            // Far past any double's range already; the decoder spends a megabyte on longer ones.
            const std::size_t start = at_;
            if (!Digits() || at_ - start > kLongestExponentDigits) return false;
        }
        return true;
    }

    bool Digits() {
        const std::size_t start = at_;
        while (at_ < size_ && IsDigit(in_[at_])) ++at_;
        return at_ > start;
    }

    bool Word(std::string_view word) {
        if (size_ - at_ < word.size() || std::memcmp(in_ + at_, word.data(), word.size()) != 0) return false;
        at_ += word.size();
        return true;
    }

    const RoundTrippingPairs& pairs_ = RoundTrippingPairs::Get();
    const AnsiCharacters& characters_ = AnsiCharacters::Get();
    const unsigned char* in_;
    std::size_t size_;
    std::size_t at_ = 0;
    std::size_t unrepresentable_ = 0;
};

// Appends the key at json[begin, begin + length) as the engine holds it, its escapes at
// `escapes` read; false when it holds a character that no name a reader passes holds (U+0000,
// or one beyond ASCII written as an escape), so that no read can name it.
bool DecodeKey(const Text& json, std::size_t begin, std::size_t length, const std::vector<std::uint32_t>& escapes,
               Text* keys) {
    const auto* in = reinterpret_cast<const unsigned char*>(json.data());
    std::size_t from = begin;
    for (const std::uint32_t backslash : escapes) {
        keys->append(json, from, backslash - from);
        if (in[backslash + 1] != 'u') {
            keys->push_back(Unescaped(in[backslash + 1]));
            from = backslash + 2;
            continue;
        }
        const int unit = CodeUnit(in + backslash + 2);
        if (unit == 0 || unit >= 0x80) return false;
        keys->push_back(static_cast<char>(unit));
        from = backslash + kUnicodeEscapeLength;
    }
    keys->append(json, from, begin + length - from);
    return true;
}

}  // namespace

std::optional<PlainJsonObject> PlainJsonObject::Scan(const Text& json) {
    // Every place is kept in 32 bits, the decoded keys' too (which are never longer than the text).
    if (json.size() >= std::numeric_limits<std::uint32_t>::max() - 8) return std::nullopt;
    PlainJsonObject object;
    Scanner scanner(json);
    Decoding decoding(json.size());
    scanner.SkipWhite();
    if (!scanner.Take('{')) return std::nullopt;
    scanner.SkipWhite();
    if (!scanner.Take('}')) {
        std::vector<std::uint32_t> keyEscapes;
        for (;;) {
            scanner.SkipWhite();
            Member member{};
            Characters key;
            keyEscapes.clear();
            if (!scanner.String(&key, nullptr, &keyEscapes)) return std::nullopt;
            bool named = true;
            if (keyEscapes.empty()) {
                member.key = {static_cast<std::uint32_t>(key.begin), static_cast<std::uint32_t>(key.length)};
            } else {
                const std::size_t decodedBegin = object.decodedKeys_.size();
                named = DecodeKey(json, key.begin, key.length, keyEscapes, &object.decodedKeys_);
                if (!named) object.decodedKeys_.resize(decodedBegin);
                member.key = {static_cast<std::uint32_t>(decodedBegin),
                              static_cast<std::uint32_t>(object.decodedKeys_.size() - decodedBegin)};
                member.keyDecoded = true;
            }
            scanner.SkipWhite();
            if (!scanner.Take(':')) return std::nullopt;
            scanner.SkipWhite();
            member.isString = scanner.At() < json.size() && json[scanner.At()] == '"';
            if (member.isString) {
                // A member that no read can name is only checked.
                Characters value;
                if (!scanner.String(named ? &value : nullptr, named ? &decoding : nullptr)) return std::nullopt;
                member.value = {static_cast<std::uint32_t>(value.begin), static_cast<std::uint32_t>(value.length)};
                member.valueDecoded = value.decoded;
            } else if (!scanner.Value(1)) {
                return std::nullopt;
            }
            if (named) object.members_.push_back(member);
            scanner.SkipWhite();
            if (scanner.Take('}')) break;
            if (!scanner.Take(',')) return std::nullopt;
        }
    }
    scanner.SkipWhite();
    if (!scanner.AtEnd()) return std::nullopt;
    object.json_ = json;
    object.decoded_ = std::move(decoding.buffer);
    object.unrepresentable_ = scanner.Unrepresentable();
    return object;
}

bool PlainJsonObject::ReadString(std::string_view name, Text* text) const {
    for (auto member = members_.rbegin(); member != members_.rend(); ++member) {
        const std::string_view keys = member->keyDecoded ? std::string_view(decodedKeys_) : std::string_view(json_);
        if (keys.substr(member->key.begin, member->key.length) != name) continue;
        if (!member->isString) return false;
        const char* characters = member->valueDecoded ? decoded_.get() : json_.data();
        text->assign(characters + member->value.begin, member->value.length);
        return true;
    }
    return false;
}

}  // namespace seo
