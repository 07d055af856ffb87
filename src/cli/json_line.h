#pragma once
// One JSON object on one line, for other tools to read. Only ASCII goes out: every other
// character is a \u escape, so the line reads the same whatever code page a console or a file
// is in. Bytes that are not UTF-8 (a file name on Linux may hold any) read as U+FFFD.
#include <cstdint>
#include <string>
#include <string_view>

namespace seo::cli {

class JsonLine {
public:
    JsonLine& Add(std::string_view name, std::string_view utf8);
    JsonLine& Add(std::string_view name, const char* utf8) { return Add(name, std::string_view(utf8)); }
    JsonLine& Add(std::string_view name, std::int64_t number);
    JsonLine& Add(std::string_view name, int number) { return Add(name, static_cast<std::int64_t>(number)); }
    JsonLine& Add(std::string_view name, std::size_t number) { return Add(name, static_cast<std::int64_t>(number)); }
    JsonLine& AddNull(std::string_view name);

    // The object and its line break.
    std::string Line() const { return "{" + members_ + "}\n"; }

private:
    void Name(std::string_view name);
    std::string members_;
};

// The text as a JSON string, quotes included.
std::string JsonString(std::string_view utf8);

}  // namespace seo::cli
