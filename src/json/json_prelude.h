#pragma once
// The script every document loads into its engine before anything else, kept in
// json_prelude.js (one line of printable ASCII) and embedded by the build. It defines
// get__count (Count's helper, which counts what for-in visits less the two helpers below), a
// JSON object with stringify and parse for engines that have none (and Date's toJSON where
// missing), and the two helpers toJSONString and parseJSON on Object.prototype, which are
// enumerable on every object. On an engine with its own JSON it defines only get__count and
// the two helpers.
//
// Its stringify and parse are ES3, so the oldest engines can run them. Strings are escaped with
// the short forms for \b \t \n \f \r " and \\ and with \u escapes for control characters and
// the invisible and separator characters; parse accepts only text that passes the four-pattern
// check (escapes, then simple values, then opening brackets, then only structure left) and
// evaluates it.
#include <cstddef>

#include "text/types.h"

namespace seo {

// The bytes of json_prelude.js: its one line and the newline that ends it.
extern const unsigned char kJsonPreludeScript[];
extern const std::size_t kJsonPreludeScriptSize;

// The script as the engine is given it: the line without its newline.
extern const Text JsonPrelude;

}  // namespace seo
