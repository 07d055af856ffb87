/*
 * Builds the prelude text once, at static initialization, from the embedded script bytes, dropping
 * their final newline.
 */
#include "json/json_prelude.h"

namespace seo {
namespace {

Text LineOfScript() {
    Text line(reinterpret_cast<const char*>(kJsonPreludeScript), kJsonPreludeScriptSize);
    // Removes only the single newline that ends the line; an empty script stays empty.
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

}  // namespace

const Text JsonPrelude = LineOfScript();

}  // namespace seo
