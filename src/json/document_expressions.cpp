#include "json/document_expressions.h"

#include <algorithm>
#include <iterator>

namespace seo {
namespace {

struct Affixes {
    std::string_view prefix;
    std::string_view suffix;
};

// By ReadForm. `JSON` is the built-in one while the instance is still as it started.
constexpr Affixes kReads[] = {
    {"", ""}, {"typeof (", ")"}, {"", "==null"}, {"", " !=null"}, {"null !=", ""}, {"JSON.stringify(", ")"},
};
static_assert(std::size(kReads) == static_cast<std::size_t>(ReadForm::kJson) + 1);

// By DeclarationForm.
constexpr Affixes kDeclarations[] = {{"var ", "={}"}, {"var ", "=null"}};
static_assert(std::size(kDeclarations) == static_cast<std::size_t>(DeclarationForm::kNull) + 1);

Text Surround(const Affixes& affixes, const Text& text) {
    Text result;
    result.reserve(affixes.prefix.size() + text.size() + affixes.suffix.size());
    result.append(affixes.prefix).append(text).append(affixes.suffix);
    return result;
}

bool IsIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

bool IsIdentifierPart(char c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }

std::size_t IdentifierLength(std::string_view text) {
    if (text.empty() || !IsIdentifierStart(text[0])) return 0;
    std::size_t n = 1;
    while (n < text.size() && IsIdentifierPart(text[n])) ++n;
    return n;
}

// One of `names`, then any run of `.name` and `[digits]`. Member names may be reserved words
// after a dot; an index is decimal without a leading zero, so no legacy octal form slips in.
// Reading such a path runs no script of the instance's own: the values are data or built-ins.
bool IsPlainPath(std::string_view text, const std::vector<Text>& names) {
    const std::size_t first = IdentifierLength(text);
    if (first == 0) return false;
    const std::string_view head = text.substr(0, first);
    if (std::find(names.begin(), names.end(), head) == names.end()) return false;
    std::size_t i = first;
    while (i < text.size()) {
        if (text[i] == '.') {
            const std::size_t length = IdentifierLength(text.substr(i + 1));
            if (length == 0) return false;
            i += 1 + length;
        } else if (text[i] == '[') {
            std::size_t j = i + 1;
            while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
            const std::size_t digits = j - i - 1;
            if (digits == 0 || digits > 9 || (digits > 1 && text[i + 1] == '0')) return false;
            if (j >= text.size() || text[j] != ']') return false;
            i = j + 1;
        } else {
            return false;
        }
    }
    return true;
}

bool StripAffixes(std::string_view& text, const Affixes& affixes) {
    const std::string_view prefix = affixes.prefix;
    const std::string_view suffix = affixes.suffix;
    if (text.size() < prefix.size() + suffix.size()) return false;
    if (text.substr(0, prefix.size()) != prefix) return false;
    if (text.substr(text.size() - suffix.size()) != suffix) return false;
    text = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    return true;
}

// The text between the affixes of a declaration, whatever it is; false for other texts.
bool StripDeclaration(std::string_view& text) {
    for (const Affixes& form : kDeclarations) {
        if (StripAffixes(text, form)) return true;
    }
    return false;
}

}  // namespace

Text ReadExpression(ReadForm form, const Text& path) {
    return Surround(kReads[static_cast<std::size_t>(form)], path);
}

Text Declaration(DeclarationForm form, const Text& name) {
    return Surround(kDeclarations[static_cast<std::size_t>(form)], name);
}

namespace detail {

Effect EffectOf(std::string_view text, const std::vector<Text>& names) {
    for (const Affixes& form : kReads) {
        std::string_view path = text;
        if (StripAffixes(path, form) && IsPlainPath(path, names)) return Effect::kRead;
    }
    std::string_view name = text;
    if (StripDeclaration(name)) {
        if (IdentifierLength(name) == name.size() && std::find(names.begin(), names.end(), name) != names.end()) {
            return Effect::kDeclaration;
        }
    }
    return Effect::kOther;
}

bool DeclaredName(std::string_view text, Text* name) {
    std::string_view rest = text;
    if (!StripDeclaration(rest)) return false;
    if (rest.empty() || IdentifierLength(rest) != rest.size()) return false;
    name->assign(rest);
    return true;
}

bool ReadsMemberOf(std::string_view text, std::string_view name, std::string_view* member) {
    if (text.size() <= name.size() + 1 || text.substr(0, name.size()) != name || text[name.size()] != '.') return false;
    const std::string_view rest = text.substr(name.size() + 1);
    if (IdentifierLength(rest) != rest.size()) return false;
    *member = rest;
    return true;
}

}  // namespace detail
}  // namespace seo
