/*
 * Reads back the raw HTTP requests the flow tests capture (the body, url-encoded fields, the file
 * part of a multipart upload) and builds JSON answers for them. TemporaryFolder makes a uniquely
 * named folder under the system's temporary folder, writes, reads and checks files in it by UTF-8
 * name, and removes it with everything inside on destruction.
 */
#include "support/flow_test_support.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "support/capture_server.h"

namespace seo::testing {

std::string RequestBody(const std::string& request) {
    const std::size_t end = request.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}

// A field is matched at the body's start or after an '&', so a field whose name merely ends in
// `name` is not taken. For body "a=1&b=2" and name "b": at is 3, begin is 6 and no '&' follows,
// giving "2".
std::string FormField(const std::string& body, const std::string& name) {
    const std::string key = name + "=";
    std::size_t begin;
    if (body.compare(0, key.size(), key) == 0) {
        begin = key.size();
    } else {
        const std::size_t at = body.find("&" + key);
        if (at == std::string::npos) return {};
        begin = at + 1 + key.size();
    }
    const std::size_t end = body.find('&', begin);
    return body.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

std::string UploadedFileBytes(const std::string& body) {
    const std::size_t type = body.find("Content-Type: text/plain\r\n\r\n");
    if (type == std::string::npos) return {};
    // 28 is the length of the marker found above, so begin is the first byte of the file.
    const std::size_t begin = type + 28;
    // The last closing boundary; the file bytes stop at the line break before it.
    const std::size_t end = body.rfind("\r\n------WebKitFormBoundaryB7BfOcAAFtzC33eK--");
    return end == std::string::npos || end < begin ? std::string() : body.substr(begin, end - begin);
}

std::string UploadedFileName(const std::string& body) {
    const std::string marker = "; filename=\"";
    const std::size_t begin = body.find(marker);
    if (begin == std::string::npos) return {};
    const std::size_t end = body.find("\"\r\n", begin + marker.size());
    // Without a closing quote, end is npos and the rest of the body is returned.
    return body.substr(begin + marker.size(), end - begin - marker.size());
}

std::string JsonAnswer(const std::string& str, const std::string& ck) {
    return test::HttpAnswer("200 OK", {"Content-Type: application/json"},
                            "{\"str\":\"" + str + "\",\"ck\":\"" + ck + "\"}");
}

namespace {

// Paths are UTF-8 in the tests, as in the program; the library's narrow form is not UTF-8 on
// every platform.
std::filesystem::path FromUtf8(const std::string& path) { return std::u8string(path.begin(), path.end()); }

std::string ToUtf8(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

}  // namespace

TemporaryFolder::TemporaryFolder() {
    // A fresh name that no other test holds: creating the folder is the check.
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    std::random_device random;
    // An error from temp_directory_path or create_directory ends the attempts and leaves path_
    // empty, as do 100 names that were all taken.
    for (int attempt = 0; attempt < 100 && !error; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "flow-test-%08x", static_cast<unsigned>(random()));
        const std::filesystem::path folder = base / name;
        if (std::filesystem::create_directory(folder, error)) {
            path_ = ToUtf8(folder);
            return;
        }
    }
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    if (path_.empty()) return;
    // Owner permissions are restored first so that a folder a test made read-only can still be
    // emptied.
    std::filesystem::permissions(FromUtf8(path_), std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(FromUtf8(path_), ignored);
}

void TemporaryFolder::Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(FromUtf8(File(name)), std::ios::binary) << bytes;
}

std::string TemporaryFolder::Read(const std::string& name) const {
    std::ifstream in(FromUtf8(File(name)), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool TemporaryFolder::Exists(const std::string& name) const { return std::filesystem::exists(FromUtf8(File(name))); }

}  // namespace seo::testing
