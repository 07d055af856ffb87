#pragma once
// The box that reports a fatal error before the process ends.
#include "text/fatal_error.h"

namespace seo::win32 {

// From now on a fatal error on any thread is shown in a box (title "错误", the error icon, OK,
// the error's text), then the process ends with exit code -1.
void InstallFatalErrorBox();

}  // namespace seo::win32
