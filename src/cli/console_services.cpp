/*
 * Backs the flows' window services with a console that has no window: threads start detached, and
 * whole-file reads go through ReadFileUpTo, bounded by the largest file a batch can hold.
 */
#include "cli/console_services.h"

#include "cli/bounded_file.h"
#include "generation/thread_start.h"

namespace seo::cli {
namespace {

// This flag is per thread, so each worker sees the outcome of its own last ReadWholeFile and not
// another thread's.
thread_local bool lastReadTooLarge = false;

}  // namespace

bool ConsoleServices::StartThread(std::function<void()> routine) { return StartDetachedThread(std::move(routine)); }

Bytes ConsoleServices::ReadWholeFile(const NativePath& path) {
    FileRead read = ReadFileUpTo(NativePathToUtf8(path).Raw(), largestFile_);
    lastReadTooLarge = read.problem == FileRead::Problem::kTooLarge;
    if (read.problem != FileRead::Problem::kNone) return {};
    return Bytes(read.bytes.begin(), read.bytes.end());
}

bool ConsoleServices::ReadWasTooLarge() { return lastReadTooLarge; }

}  // namespace seo::cli
