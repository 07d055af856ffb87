#include "json/plain_json_object.h"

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

    // At the opening quote; leaves the position after the closing one. The backslashes' places
    // go to `escapes`, when given.
    bool String(std::vector<std::uint32_t>* escapes) {
        if (!Take('"')) return false;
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
                ++at_;
                return true;
            }
            if (c == '\\') {
                if (at_ + 1 >= size_ || Unescaped(in_[at_ + 1]) == 0) return false;
                if (escapes != nullptr) escapes->push_back(static_cast<std::uint32_t>(at_));
                at_ += 2;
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
        case '"': return String(nullptr);
        case '{': return Container(depth, '}', true);
        case '[': return Container(depth, ']', false);
        case 't': return Word("true");
        case 'f': return Word("false");
        case 'n': return Word("null");
        default: return Number();
        }
    }

private:
    // At the opening bracket of a nested object or array.
    bool Container(std::size_t depth, unsigned char close, bool object) {
        if (depth + 1 >= kMaxPlainJsonDepth) return false;
        ++at_;
        SkipWhite();
        if (Take(close)) return true;
        for (;;) {
            if (object) {
                SkipWhite();
                if (!String(nullptr)) return false;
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
    const unsigned char* in_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace

std::optional<PlainJsonObject> PlainJsonObject::Scan(const Text& json) {
    if (json.size() >= std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    PlainJsonObject object;
    Scanner scanner(json);
    scanner.SkipWhite();
    if (!scanner.Take('{')) return std::nullopt;
    scanner.SkipWhite();
    if (!scanner.Take('}')) {
        std::vector<std::uint32_t> keyEscapes;
        for (;;) {
            scanner.SkipWhite();
            Member member{};
            keyEscapes.clear();
            member.keyBegin = static_cast<std::uint32_t>(scanner.At() + 1);
            if (!scanner.String(&keyEscapes)) return std::nullopt;
            member.keyLength = static_cast<std::uint32_t>(scanner.At() - 1 - member.keyBegin);
            scanner.SkipWhite();
            if (!scanner.Take(':')) return std::nullopt;
            scanner.SkipWhite();
            member.isString = scanner.At() < json.size() && json[scanner.At()] == '"';
            if (member.isString) {
                member.valueBegin = static_cast<std::uint32_t>(scanner.At() + 1);
                member.firstEscape = static_cast<std::uint32_t>(object.escapes_.size());
                if (!scanner.String(&object.escapes_)) return std::nullopt;
                member.valueLength = static_cast<std::uint32_t>(scanner.At() - 1 - member.valueBegin);
                member.escapeCount = static_cast<std::uint32_t>(object.escapes_.size() - member.firstEscape);
            } else if (!scanner.Value(1)) {
                return std::nullopt;
            }
            // An escape stands for a character no identifier holds, so no read names such a key.
            if (keyEscapes.empty()) object.members_.push_back(member);
            scanner.SkipWhite();
            if (scanner.Take('}')) break;
            if (!scanner.Take(',')) return std::nullopt;
        }
    }
    scanner.SkipWhite();
    if (!scanner.AtEnd()) return std::nullopt;
    object.json_ = json;
    return object;
}

bool PlainJsonObject::ReadString(std::string_view name, Text* text) const {
    for (auto member = members_.rbegin(); member != members_.rend(); ++member) {
        if (std::string_view(json_).substr(member->keyBegin, member->keyLength) != name) continue;
        if (!member->isString) return false;
        text->clear();
        text->reserve(member->valueLength);
        std::size_t from = member->valueBegin;
        for (std::uint32_t k = 0; k < member->escapeCount; ++k) {
            const std::size_t backslash = escapes_[member->firstEscape + k];
            text->append(json_, from, backslash - from);
            text->push_back(Unescaped(static_cast<unsigned char>(json_[backslash + 1])));
            from = backslash + 2;
        }
        text->append(json_, from, member->valueBegin + member->valueLength - from);
        return true;
    }
    return false;
}

}  // namespace seo
