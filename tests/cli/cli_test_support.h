#pragma once
// What the console program's tests share: its folders, its service addresses, the answers.
#include <string>
#include <vector>

#include "cli/console_child.h"
#include "encoding/code_page.h"
#include "support/capture_server.h"
#include "support/flow_test_support.h"

namespace seo::cli_test {

inline Text Gbk(const char8_t* utf8) { return Utf8ToAnsi(utf8); }

// An address where nothing listens any more.
inline std::string ClosedAddress() {
    test::CaptureServer closed(std::string{});
    return closed.Address();
}

// Answers every upload with str "R:" and the uploaded bytes, every rewrite with "R:" and the
// first characters of its payload: the same request always gets the same answer.
inline std::string EchoAnswer(const std::string& request, int) {
    const std::string body = testing::RequestBody(request);
    const std::string uploaded = testing::UploadedFileBytes(body);
    if (!uploaded.empty()) return testing::JsonAnswer("R:" + uploaded, "report");
    return testing::JsonAnswer("R:" + testing::FormField(body, "str").substr(0, 12), "report");
}

// The uploads' file names, in the order they arrived.
inline std::vector<std::string> UploadedNames(const std::vector<std::string>& requests) {
    std::vector<std::string> names;
    for (const std::string& request : requests) names.push_back(testing::UploadedFileName(testing::RequestBody(request)));
    return names;
}

// The lines of a text, without their line breaks (CR LF or LF).
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace seo::cli_test
