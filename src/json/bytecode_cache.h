#pragma once
// Shared code compiled once per process: the bytecode of each text, by its code page 936
// source, loaded into every heap that starts with it instead of compiling it again.
#include <map>
#include <mutex>
#include <vector>

#include "text/types.h"

namespace seo::detail {

class BytecodeCache {
public:
    // The bytecode of `source`, compiled on first use; null when it does not compile. An
    // entry lives as long as the cache, so heaps compare their starts by its address.
    const std::vector<unsigned char>* Find(const Text& source);

private:
    std::mutex mutex_;
    std::map<Text, std::vector<unsigned char>> entries_;
};

// The cache of the process.
BytecodeCache& SharedBytecode();

}  // namespace seo::detail
