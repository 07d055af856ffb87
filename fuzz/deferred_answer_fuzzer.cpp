// Answers that a document keeps as text until they must be decoded: every string member read
// from the text reads as the engine's decoding of the same answer reads it, and the answer
// parses alike both ways. Texts the reader without the engine does not take are skipped
// (anything else goes to the answer helper, which is another target's concern).
//
// Each input is read twice: as an answer as it stands, and as the instructions for two string
// members written escape by escape, the way a web service writes them (\u escapes of every
// kind of code unit in either case, surrogate halves paired, crossed and alone, NUL, the
// one-character escapes and raw code page 936 characters), so that every input reaches the
// reading of \u escapes whatever the mutations do to the JSON around them.
#include <cstdint>
#include <cstdlib>

#include "encoding/code_page_round_trip.h"
#include "json/json_document.h"
#include "json/plain_json_object.h"
#include "text/text_array.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

bool IsIdentifier(const seo::Text& text) {
    if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
    for (const char c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
        if (!letter && !(c >= '0' && c <= '9')) return false;
    }
    return true;
}

void CheckReadsAlike(const seo::Text& answer) {
    if (!seo::PlainJsonObject::Scan(answer)) return;

    // No room for the answer to wait, room enough to decode it.
    seo::ScriptLimits decodedAtOnce;
    decodedAtOnce.memoryBytes = (std::size_t{1} << 20) + 64 * answer.size();
    seo::JsonDocument decoded = seo::JsonDocument::Create(decodedAtOnce);
    Check(decoded.Parse(answer));
    Check(!decoded.engine->HoldsUndecodedAnswer());
    seo::TextArray keys;
    decoded.GetKeys(keys);

    seo::TextArray members;
    members.Append("str");
    members.Append("ck");
    for (int i = 1; i <= keys.Count() && i <= 16; ++i) {
        if (IsIdentifier(keys.At(i))) members.Append(keys.At(i));
    }
    for (int i = 1; i <= members.Count(); ++i) {
        seo::JsonDocument waiting = seo::JsonDocument::Create();
        Check(waiting.Parse(answer));
        Check(waiting.engine->HoldsUndecodedAnswer() || answer.size() > (std::size_t{2} << 20));
        Check(waiting.GetText(members.At(i)) == decoded.GetText(members.At(i)));
        waiting.Destroy();
    }
    decoded.Destroy();
}

class EscapeWriter {
public:
    EscapeWriter(const std::uint8_t* data, std::size_t size) : at_(data), end_(data + size) {}

    // One member's characters, up to a 0xFF instruction or the end of the input.
    seo::Text Member() {
        seo::Text text;
        while (at_ < end_) {
            const std::uint8_t instruction = *at_++;
            if (instruction == 0xFF) break;
            const bool capitals = (instruction & 0x08) != 0;
            switch (instruction & 0x07) {
            case 0:
                Escape(Next() & 0x7F, capitals, &text);
                break;
            case 1:
                Escape(Next() << 8 | Next(), capitals, &text);
                break;
            case 2:
                Escape(0xD800 | (Next() & 0x03) << 8 | Next(), capitals, &text);
                break;
            case 3:
                Escape(0xDC00 | (Next() & 0x03) << 8 | Next(), capitals, &text);
                break;
            case 4:
                Escape(0x4E00 + (Next() << 8 | Next()) % 0x5200, capitals, &text);
                break;
            case 5:
                Escape((instruction & 0x10) != 0 ? 0 : 0xE000 + (Next() << 8 | Next()) % 0x1900, capitals, &text);
                break;
            case 6:
                RawPair(&text);
                break;
            default:
                Plain(&text);
                break;
            }
        }
        return text;
    }

private:
    unsigned Next() { return at_ < end_ ? *at_++ : 0; }

    static void Escape(unsigned unit, bool capitals, seo::Text* text) {
        const char* digits = capitals ? "0123456789ABCDEF" : "0123456789abcdef";
        *text += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) text->push_back(digits[unit >> shift & 0xF]);
    }

    // A code page 936 character that the reading without the engine takes, or a letter.
    void RawPair(seo::Text* text) {
        const auto lead = static_cast<unsigned char>(0x81 + Next() % 0x7E);
        const auto trail = static_cast<unsigned char>(Next());
        if (seo::RoundTrippingPairs::Get().Contains(lead, trail)) {
            text->push_back(static_cast<char>(lead));
            text->push_back(static_cast<char>(trail));
        } else {
            text->push_back('p');
        }
    }

    // A one-character escape, or printable ASCII.
    void Plain(seo::Text* text) {
        static const char* const kEscapes[] = {"\\\"", "\\\\", "\\/", "\\b", "\\f", "\\n", "\\r", "\\t"};
        const unsigned byte = Next();
        if (byte < 0x40) {
            *text += kEscapes[byte % 8];
            return;
        }
        const char c = static_cast<char>(0x20 + byte % 0x5F);
        if (c == '"' || c == '\\') {
            text->push_back('q');
        } else {
            text->push_back(c);
        }
    }

    const std::uint8_t* at_;
    const std::uint8_t* end_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckReadsAlike(seo::Text(reinterpret_cast<const char*>(data), size));

    EscapeWriter writer(data, size);
    const seo::Text str = writer.Member();
    const seo::Text ck = writer.Member();
    CheckReadsAlike("{\"str\":\"" + str + "\",\"ck\":\"" + ck + "\"}");
    return 0;
}
