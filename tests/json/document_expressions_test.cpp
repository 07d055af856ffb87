// The document's read expressions and declarations, and the classifier that decides from their
// text alone whether an instance stays reusable.
#include "json/document_expressions.h"

#include <gtest/gtest.h>

namespace seo {
namespace {

using detail::Effect;
using detail::EffectOf;

const std::vector<Text> kNames = {"da"};

constexpr ReadForm kReadForms[] = {
    ReadForm::kValue, ReadForm::kTypeOf, ReadForm::kIsNull, ReadForm::kIsNotNull, ReadForm::kIsNotNullReversed,
    ReadForm::kJson,
};

// The paths the document builds from plain callers' paths: the variable, then dot steps
// (reserved words included) and decimal indexes.
const char* const kPlainPaths[] = {"da", "da.str", "da.l[2].x", "da[0]", "da.l[123456789]", "da.default.$_a1"};

TEST(DocumentExpressions, EveryReadFormOfAPlainPathIsARead) {
    for (const ReadForm form : kReadForms) {
        for (const char* path : kPlainPaths) {
            const Text expression = ReadExpression(form, path);
            SCOPED_TRACE(expression);
            EXPECT_EQ(EffectOf(expression, kNames), Effect::kRead);
        }
    }
}

// Paths whose reading may run script, change the instance or reach something other than the
// declared variable.
const char* const kPathsThatAreNotPlain[] = {
    "db.str",            // not a declared name
    "dax",               // a longer name that starts with one
    "da.str;leaked=1",   // a second statement
    "da.str.trim()",     // a call
    "da[-1]",            // not a decimal index
    "da.l[01]",          // a legacy octal index
    "da.l[1234567890]",  // more digits than an index needs
    "da['str']",         // a quoted member
    "da..x", "da.", "da[]", "da[1", "da.l[2]x", "da .x", "",
};

TEST(DocumentExpressions, NoReadFormOfAPathThatIsNotPlainIsARead) {
    for (const ReadForm form : kReadForms) {
        for (const char* path : kPathsThatAreNotPlain) {
            const Text expression = ReadExpression(form, path);
            SCOPED_TRACE(expression);
            EXPECT_EQ(EffectOf(expression, kNames), Effect::kOther);
        }
    }
}

TEST(DocumentExpressions, DeclarationsOfTheStartingNamesAreRecognised) {
    for (const DeclarationForm form : {DeclarationForm::kEmptyObject, DeclarationForm::kNull}) {
        const Text declaration = Declaration(form, "da");
        SCOPED_TRACE(declaration);
        EXPECT_EQ(EffectOf(declaration, kNames), Effect::kDeclaration);
        Text name;
        ASSERT_TRUE(detail::DeclaredName(declaration, &name));
        EXPECT_EQ(name, "da");

        // Any single name is declared by it, but only a starting name leaves the instance as it was.
        const Text other = Declaration(form, "db");
        ASSERT_TRUE(detail::DeclaredName(other, &name));
        EXPECT_EQ(name, "db");
        EXPECT_EQ(EffectOf(other, kNames), Effect::kOther);
    }
}

TEST(DocumentExpressions, OtherStatementsAreNeitherReadsNorDeclarations) {
    const char* const statements[] = {
        "var da=new Array()", "var da={};x=1", "var da.x={}", "da={}", "var ={}", "var da,db=null",
        "get__count(da)",     "delete da.x",   "da.x='a'",
    };
    for (const char* statement : statements) {
        SCOPED_TRACE(statement);
        EXPECT_EQ(EffectOf(statement, kNames), Effect::kOther);
        Text name;
        EXPECT_FALSE(detail::DeclaredName(statement, &name));
    }
}

}  // namespace
}  // namespace seo
