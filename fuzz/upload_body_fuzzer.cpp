// The batch's multipart upload body over any file name and file bytes: the name and the bytes
// land verbatim at their places, and every other byte is the same fixed frame, ending in the
// closing boundary.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "generation/service_protocol.h"

namespace {

using seo::Bytes;
using seo::Text;

// A finding names the check it broke.
void Fail(int line) {
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}
#define CHECK(condition) ((condition) ? void() : Fail(__LINE__))

// The frame around the name and the bytes: 188 bytes before the name, 31 between the name and
// the bytes, 44 after the bytes.
constexpr std::size_t kBeforeName = 188;
constexpr std::size_t kBetween = 31;
constexpr std::size_t kFrame = 263;

// Byte for byte: a text's char may be signed, the body's bytes are not.
bool HasAt(const Bytes& body, std::size_t at, const std::string& text) {
    return at + text.size() <= body.size() &&
           std::equal(text.begin(), text.end(), body.begin() + at,
                      [](char c, std::uint8_t byte) { return static_cast<std::uint8_t>(c) == byte; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const Text name = input.ConsumeRandomLengthString();
    const Bytes bytes = input.ConsumeRemainingBytes<std::uint8_t>();
    const Bytes body = seo::BuildUploadBody(name, bytes);

    static const Bytes frame = seo::BuildUploadBody({}, {});
    static const std::string delimiter = "--" + seo::Boundary();
    CHECK(frame.size() == kFrame);
    CHECK(seo::Boundary().size() == 38);
    CHECK(HasAt(frame, 0, delimiter + "\r\n"));
    CHECK(HasAt(frame, kBeforeName - 10, "filename=\""));
    CHECK(HasAt(frame, kBeforeName, "\"\r\nContent-Type: text/plain\r\n\r\n"));
    CHECK(HasAt(frame, kBeforeName + kBetween, "\r\n" + delimiter + "--"));

    CHECK(body.size() == kFrame + name.size() + bytes.size());
    CHECK(std::equal(frame.begin(), frame.begin() + kBeforeName, body.begin()));
    CHECK(HasAt(body, kBeforeName, name));
    const std::size_t between = kBeforeName + name.size();
    CHECK(std::equal(frame.begin() + kBeforeName, frame.begin() + kBeforeName + kBetween, body.begin() + between));
    const std::size_t fileAt = between + kBetween;
    CHECK(std::equal(bytes.begin(), bytes.end(), body.begin() + fileAt));
    CHECK(std::equal(frame.begin() + kBeforeName + kBetween, frame.end(), body.begin() + fileAt + bytes.size()));
    CHECK(HasAt(body, body.size() - delimiter.size() - 4, "\r\n" + delimiter + "--"));
    return 0;
}
