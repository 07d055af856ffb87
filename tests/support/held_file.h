#pragma once
// A file held by another writer, the way the platform keeps two writers apart, for as long as
// the object lives.
#include <string>

namespace seo::testing {

class FileHeldByAnotherWriter {
public:
    // path: UTF-8. Held() says whether the file could be taken.
    explicit FileHeldByAnotherWriter(const std::string& path);
    ~FileHeldByAnotherWriter();
    FileHeldByAnotherWriter(const FileHeldByAnotherWriter&) = delete;
    FileHeldByAnotherWriter& operator=(const FileHeldByAnotherWriter&) = delete;

    bool Held() const { return held_; }

private:
    bool held_ = false;
    long long handle_ = -1;  // the platform's descriptor or handle
};

}  // namespace seo::testing
