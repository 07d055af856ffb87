#include "generation/window_services.h"

#include "generation/thread_start.h"
#include "generation/whole_file.h"

namespace seo {

// A window without hints shows the caption alone.
void WindowServices::SetLabelPathHint(std::string_view, const NativePath&) {}

bool WindowServices::StartThread(std::function<void()> routine) { return StartDetachedThread(std::move(routine)); }

// The file operations are the same for every window: whole_file.h's, on the platform's own
// files (POSIX or Windows).
Bytes WindowServices::ReadWholeFile(const NativePath& path) { return seo::ReadWholeFile(path); }

bool WindowServices::WriteWholeFile(const NativePath& path, const Bytes& bytes) {
    return seo::WriteWholeFile(path, bytes);
}

}  // namespace seo
