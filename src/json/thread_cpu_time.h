#pragma once
// The processor time the calling thread has used so far. Limits on engine calls count this,
// not the wall clock: a call is charged for the work it does, however busy the machine is.
#include <chrono>

namespace seo::detail {

std::chrono::nanoseconds ThreadCpuTime();

}  // namespace seo::detail
