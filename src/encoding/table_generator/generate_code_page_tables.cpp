// Writes the code page 936 tables as a C++ source file, asking the C library's converter about
// every byte, every pair of bytes and every character of the Basic Multilingual Plane. It runs
// on the build machine, so a program cross-built for another system carries the same mapping
// and needs no converter of its own.
//
// An entry holds the bytes of a character, first byte lowest, and their count in the top byte;
// 0 where the converter refuses. Any answer the tables cannot hold stops the build.
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Encoded = std::uint32_t;

// The first byte lands lowest. For example, bytes B0 A1 with count 2 give 0x0200A1B0. Even a
// single zero byte encodes as 0x01000000, which stays distinct from the empty entry 0.
Encoded Encode(const unsigned char* bytes, std::size_t count) {
    Encoded entry = static_cast<Encoded>(count) << 24;
    for (std::size_t i = 0; i < count; ++i) entry |= static_cast<Encoded>(bytes[i]) << (8 * i);
    return entry;
}

std::string Utf8Of(std::uint32_t code) {
    std::string utf8;
    if (code < 0x80) {
        utf8 += static_cast<char>(code);
    } else if (code < 0x800) {
        utf8 += static_cast<char>(0xC0 | code >> 6);
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        utf8 += static_cast<char>(0xE0 | code >> 12);
        utf8 += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
    }
    return utf8;
}

// One BMP character (not a surrogate) in its shortest UTF-8 form, as an entry; 0 otherwise.
Encoded OneCharacter(const std::string& out) {
    // Three bytes is the most a BMP character needs, so longer output is rejected outright.
    if (out.empty() || out.size() > 3) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(out.data());
    std::uint32_t code;
    if (out.size() == 1) {
        code = p[0];
    } else if (out.size() == 2) {
        code = (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
    } else {
        code = (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
    }
    if (code >= 0xD800 && code <= 0xDFFF) return 0;
    // Re-encoding catches overlong forms. For example, C0 80 decodes to 0 and re-encodes as one
    // byte. A lone byte 0x80 would re-encode as two bytes, so it is rejected too.
    if (Utf8Of(code) != out) return 0;  // overlong or not UTF-8 at all
    return Encode(p, out.size());
}

enum class Outcome { kConverted, kIncomplete, kRefused, kOther };

Outcome Ask(iconv_t cd, const std::string& input, std::string* output) {
    // This resets the converter's shift state, so each question is answered independently of the
    // last one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char out[16];
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char* outPos = out;
    std::size_t outLeft = sizeof out;
    const std::size_t result = iconv(cd, &in, &inLeft, &outPos, &outLeft);
    output->assign(out, outPos);
    // Full success requires the whole input to be consumed.
    if (result != static_cast<std::size_t>(-1)) return inLeft == 0 ? Outcome::kConverted : Outcome::kOther;
    // Both failure outcomes require that no input was consumed. A lead byte alone reads as
    // incomplete, and a byte the converter rejects reads as refused. A partial consume, or any
    // other errno, falls through to kOther.
    if (errno == EINVAL && in == input.data()) return Outcome::kIncomplete;
    if (errno == EILSEQ && in == input.data()) return Outcome::kRefused;
    return Outcome::kOther;
}

struct Tables {
    bool lead[256] = {};
    Encoded single[256] = {};
    std::vector<Encoded> pair = std::vector<Encoded>(0x8000, 0);  // at (lead - 0x80) << 8 | trail
    std::vector<Encoded> ansi = std::vector<Encoded>(0x10000, 0);
};

bool Fail(const char* what, unsigned value) {
    std::fprintf(stderr, "generate_code_page_tables: unexpected answer for %s %#x\n", what, value);
    return false;
}

// This fills every table, failing on any converter answer that cannot be stored. A byte that
// converts goes into single, and a refused byte is left 0. An incomplete byte is marked as a lead,
// and all 256 trails are then asked.
bool Fill(iconv_t toUtf8, iconv_t toAnsi, Tables& tables) {
    std::string out;
    for (unsigned first = 0; first < 256; ++first) {
        switch (Ask(toUtf8, std::string(1, static_cast<char>(first)), &out)) {
        case Outcome::kConverted:
            tables.single[first] = OneCharacter(out);
            if (tables.single[first] == 0) return Fail("byte", first);
            // This continues the outer byte loop, while the break in the kIncomplete case falls
            // through to the trail loop.
            continue;
        case Outcome::kRefused:
            continue;
        case Outcome::kIncomplete:
            // An ASCII-range lead would break the pair index, which subtracts 0x80.
            if (first < 0x80) return Fail("byte", first);
            tables.lead[first] = true;
            break;
        case Outcome::kOther:
            return Fail("byte", first);
        }
        for (unsigned trail = 0; trail < 256; ++trail) {
            const std::string two{static_cast<char>(first), static_cast<char>(trail)};
            const Outcome outcome = Ask(toUtf8, two, &out);
            if (outcome == Outcome::kRefused) continue;
            // An incomplete pair, like one that converts to something other than a single BMP
            // character, stops the build.
            const Encoded entry = outcome == Outcome::kConverted ? OneCharacter(out) : 0;
            if (entry == 0) return Fail("pair", first << 8 | trail);
            tables.pair[(first - 0x80) << 8 | trail] = entry;
        }
    }
    for (std::uint32_t code = 0; code < 0x10000; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) continue;
        const Outcome outcome = Ask(toAnsi, Utf8Of(code), &out);
        if (outcome == Outcome::kRefused) continue;
        // The reverse direction must give one or two bytes, which is what Utf8ToAnsi's size
        // estimate and AnsiCharacters::Write rely on.
        if (outcome != Outcome::kConverted || out.empty() || out.size() > 2) return Fail("character", code);
        tables.ansi[code] = Encode(reinterpret_cast<const unsigned char*>(out.data()), out.size());
    }
    return true;
}

void WriteArray(std::FILE* file, const char* declaration, const Encoded* entries, std::size_t count) {
    std::fprintf(file, "%s = {", declaration);
    for (std::size_t i = 0; i < count; ++i) {
        std::fputs(i % 8 == 0 ? "\n" : " ", file);
        // Empty entries are written as a bare 0 to keep the generated file smaller. The others are
        // written as eight hex digits, eight to a line.
        if (entries[i] == 0) {
            std::fputs("0,", file);
        } else {
            std::fprintf(file, "0x%08lx,", static_cast<unsigned long>(entries[i]));
        }
    }
    std::fputs("\n};\n\n", file);
}

bool Write(const Tables& tables, const char* path) {
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) return false;
    std::fputs("// Generated at build time from the C library's converter; not edited by hand.\n"
               "#include \"encoding/code_page_tables.h\"\n\n"
               "namespace seo::code_page_tables {\n\n",
               file);
    std::fputs("const bool kLead[256] = {", file);
    for (int i = 0; i < 256; ++i) {
        std::fputs(i % 16 == 0 ? "\n" : " ", file);
        std::fputs(tables.lead[i] ? "true," : "false,", file);
    }
    std::fputs("\n};\n\n", file);
    WriteArray(file, "const Encoded kSingle[256]", tables.single, 256);
    WriteArray(file, "const Encoded kPair[0x8000]", tables.pair.data(), tables.pair.size());
    WriteArray(file, "const Encoded kAnsi[0x10000]", tables.ansi.data(), tables.ansi.size());
    std::fputs("}  // namespace seo::code_page_tables\n", file);
    // The error flag is read before fclose. Both it and the close must succeed for the file to
    // count as written.
    const bool written = std::ferror(file) == 0;
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: generate_code_page_tables OUTPUT.cpp\n");
        return 2;
    }
    const iconv_t toUtf8 = iconv_open("UTF-8", "CP936");
    const iconv_t toAnsi = iconv_open("CP936", "UTF-8");
    // iconv_open reports failure as (iconv_t)-1, not as null.
    if (toUtf8 == reinterpret_cast<iconv_t>(-1) || toAnsi == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "generate_code_page_tables: the C library has no CP936 converter\n");
        return 1;
    }
    Tables tables;
    const bool filled = Fill(toUtf8, toAnsi, tables);
    // Both converters are closed before the fill result is acted on, so neither is leaked on
    // failure.
    iconv_close(toUtf8);
    iconv_close(toAnsi);
    if (!filled) return 1;
    if (!Write(tables, argv[1])) {
        std::fprintf(stderr, "generate_code_page_tables: cannot write %s\n", argv[1]);
        // A partly written output is removed, so the build cannot compile a truncated table file.
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
