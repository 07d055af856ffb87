#pragma once
// The token the answer helper runs under on Windows.
#include <windows.h>

namespace seo {

// This program's own token with every privilege it can drop dropped, at low integrity, so that
// the helper can open nothing of the user's for writing; nullptr where the system gives none.
// The caller closes it.
HANDLE CreateHelperToken();

}  // namespace seo
