#pragma once
// Helpers of the fault suite and the soak: the two flows run as the window would run them,
// with what they left behind, and the process's own resource figures.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "text/types.h"

namespace seo::faults {

// What a generation run left in the window.
struct GenerationOutcome {
    Text result;
    Text report;
    Text caption;
    std::size_t messages = 0;
};

// OnGenerateClicked with the article and pass-count text, on a recording window, seen through
// to the run's end (the calling thread stands for the window's).
GenerationOutcome RunGeneration(const Text& endpoint, const Text& article, const Text& passes);

// A batch's input: file names (native, UTF-8) and their bytes.
using Files = std::map<std::string, std::string>;

// What a batch left: the messages shown and, per imported name, the output file's bytes
// (absent when no file was written).
struct BatchOutcome {
    std::size_t messages = 0;
    std::map<std::string, std::string> written;
    std::vector<std::string> strayEntries;  // entries of the output folder no input names
    std::map<std::string, Text> failures;   // per imported name that failed, the reason its details give
};

// Imports the files from a fresh folder, chooses a fresh output folder, presses the batch
// button and waits for every worker.
BatchOutcome RunBatch(const Text& endpoint, const Files& files);

// The three small files every fault case sends in a batch.
Files ThreeFiles();

// Resident memory in bytes after handing freed memory back to the system.
std::size_t ResidentBytes();
// Bytes the allocator has handed out and not yet got back, over all its arenas. Unlike resident
// memory it does not move with what the allocator keeps cached or with pages the system reclaims.
std::size_t AllocatedBytes();
// Entries of a folder.
int CountEntries(const char* folder);
// Open descriptors of this process (on Windows its handles, which the process opens as well).
int OpenDescriptors();
// Threads of this process, the main one included.
int ThreadCount();
// Whether this build runs under a sanitizer (its memory figures then mean little).
bool UnderSanitizer();

}  // namespace seo::faults
