#pragma once
#include "text/one_based_array.h"
#include "text/types.h"

namespace seo {

using TextArray = OneBasedArray<Text>;

}  // namespace seo
