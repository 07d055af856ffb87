#pragma once
// The expressions a JSON document reads its value with and declares its variable with, and
// the classifier that recognises them when they run. An instance that ran nothing else (and
// plain data) is as it started, so its heap can be reused; the document builds these texts
// here and the engine recognises them here, so the two cannot drift apart.
#include <string_view>
#include <vector>

#include "text/types.h"

namespace seo {

// The forms a member path is read in.
enum class ReadForm {
    kValue,              // the path itself
    kTypeOf,             // typeof applied to the path
    kIsNull,             // the path compared ==null
    kIsNotNull,          // the path compared !=null
    kIsNotNullReversed,  // null compared != the path
    kJson,               // the path's JSON text
};

// `path` in the given form. It is a plain read (for the instance's reuse) when the path is one
// of the declared names followed by `.name` and decimal `[index]` steps only.
Text ReadExpression(ReadForm form, const Text& path);

// The declarations that set the document's variable anew.
enum class DeclarationForm {
    kEmptyObject,
    kNull,
};

Text Declaration(DeclarationForm form, const Text& name);

namespace detail {

// What a text does to an instance, read from the text alone.
enum class Effect {
    kRead,         // a ReadExpression of a plain path: leaves the instance as it was
    kDeclaration,  // a Declaration of one of the names: sets one variable anew
    kOther,        // anything else, which may change the instance in any way
};

// `names` are the variables the instance declared when it started.
Effect EffectOf(std::string_view text, const std::vector<Text>& names);

// The name a Declaration declares, or nothing.
bool DeclaredName(std::string_view text, Text* name);

// The member `name.member` reads, when the text is exactly that with an identifier member.
bool ReadsMemberOf(std::string_view text, std::string_view name, std::string_view* member);

}  // namespace detail
}  // namespace seo
