/*
 * Checks a 1-based index against the count and returns its 0-based slot, so index 1 gives slot 0.
 * Any index outside the range ends the process.
 */
#include "text/one_based_array.h"

#include "text/fatal_error.h"

namespace seo {

std::size_t OneBasedSlot(int index, int count) {
    if (index < 1) RaiseFatalError(IndexBelowOneError());
    if (index > count) RaiseFatalError(IndexAboveCountError());
    return static_cast<std::size_t>(index - 1);
}

}  // namespace seo
