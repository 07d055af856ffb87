/*
 * Maps the process-end routines directly onto the C library's at_quick_exit and quick_exit.
 */
#include "text/process_end.h"

#include <cstdlib>

namespace seo {

bool RunAtProcessEnd(ProcessEndRoutine routine) { return routine != nullptr && std::at_quick_exit(routine) == 0; }

void EndProcess(int exitCode) { std::quick_exit(exitCode); }

}  // namespace seo
