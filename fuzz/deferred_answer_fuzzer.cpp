// Answers that a document keeps as text until they must be decoded: every string member read
// from the text reads as the engine's decoding of the same answer reads it, and the answer
// parses alike both ways. Texts the reader without the engine does not take are skipped
// (anything else goes to the answer helper, which is another target's concern).
#include <cstdint>
#include <cstdlib>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const seo::Text answer(reinterpret_cast<const char*>(data), size);
    if (!seo::PlainJsonObject::Scan(answer)) return 0;

    // No room for the answer to wait, room enough to decode it.
    seo::ScriptLimits decodedAtOnce;
    decodedAtOnce.memoryBytes = (std::size_t{1} << 20) + 64 * size;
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
        Check(waiting.engine->HoldsUndecodedAnswer() || size > (std::size_t{2} << 20));
        Check(waiting.GetText(members.At(i)) == decoded.GetText(members.At(i)));
        waiting.Destroy();
    }
    decoded.Destroy();
    return 0;
}
