// The prelude: its form, what it leaves alone on an engine with its own JSON, and its JSON
// implementation for engines without one, checked against the engine's own.
#include <gtest/gtest.h>

#include <string_view>

#include "json/json_prelude.h"
#include "json/script_engine.h"

namespace seo {
namespace {

// The printable range check also refuses bytes of 0x80 and above, since they are negative as a
// signed char or above 0x7E otherwise; the failing byte is streamed as an int.
TEST(JsonPreludeForm, OneLineOfPrintableAsciiInFourPieces) {
    for (const char c : JsonPrelude) {
        ASSERT_TRUE(c >= 0x20 && c <= 0x7E) << static_cast<int>(c);
    }
    // rfind with a start of 0 can only match at position 0, so this is a starts-with check on the
    // prelude's opening pieces.
    EXPECT_EQ(JsonPrelude.rfind("function get__count(c){var i=-2;for(v in c)i++;return i}"
                                "if(typeof JSON!=='object'){JSON={}}"
                                "(function(){'use strict';",
                                0),
              0u);
    // The expected tail adds the two helpers to Object.prototype only when toJSONString is
    // missing, and closes the function opened at the start.
    const Text ending =
        "if(!Object.prototype.toJSONString){Object.prototype.toJSONString=function(filter){return "
        "JSON.stringify(this,filter)};Object.prototype.parseJSON=function(filter){return "
        "JSON.parse(this,filter)}}}());";
    // Stops here if the prelude is shorter than the tail, since the subtraction below would wrap
    // and substr would throw.
    ASSERT_GE(JsonPrelude.size(), ending.size());
    EXPECT_EQ(JsonPrelude.substr(JsonPrelude.size() - ending.size()), ending);
}

TEST(JsonPreludeForm, TheScriptFileIsOneLineOfPrintableAscii) {
    // Views the embedded script bytes as characters, over exactly kJsonPreludeScriptSize bytes.
    const std::string_view file(reinterpret_cast<const char*>(kJsonPreludeScript), kJsonPreludeScriptSize);
    // At least one character plus the final newline is required before back() and the subtraction
    // are used.
    ASSERT_GE(file.size(), 2u);
    ASSERT_EQ(file.back(), '\n');
    const std::string_view line = file.substr(0, file.size() - 1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        ASSERT_TRUE(line[i] >= 0x20 && line[i] <= 0x7E) << "byte " << static_cast<int>(line[i]) << " at " << i;
    }
    EXPECT_EQ(JsonPrelude, line);  // the engine is given the line without its newline
}

// Runs the prelude on an engine that already has JSON and checks that it replaces nothing.
TEST(JsonPreludeOnNativeJson, DefinesOnlyTheCounterAndTheHelpers) {
    auto engine = ScriptEngine::Create();
    ASSERT_TRUE(engine);
    // Keeps the engine's own functions in variables so that after the prelude they can be compared
    // by identity.
    engine->AddCode("var stringify=JSON.stringify, parse=JSON.parse, dateToJson=Date.prototype.toJSON;");
    engine->AddCode(JsonPrelude);
    EXPECT_EQ(engine->LastFailure(), ScriptFailure::kNone) << engine->LastErrorMessage().Raw();
    EXPECT_TRUE(engine->EvalBool("JSON.stringify===stringify && JSON.parse===parse"));
    EXPECT_TRUE(engine->EvalBool("Date.prototype.toJSON===dateToJson"));
    // Primitive toJSON methods are added only when the prelude supplies its own JSON, as the last
    // test shows; here none appears.
    EXPECT_EQ(engine->EvalText("typeof String.prototype.toJSON"), "undefined");
    // The prelude adds toJSONString and parseJSON to Object.prototype by plain assignment, so they
    // are enumerable and for-in visits them too: three own keys plus two helpers give 5, and
    // starting at -2 gives 3.
    EXPECT_EQ(engine->EvalNumber("get__count({a:1,b:2,c:3})"), 3);
    EXPECT_EQ(engine->EvalText("({a:[1]}).toJSONString()"), R"({"a":[1]})");
    // A string inherits parseJSON from Object.prototype, so '[1,2]' parses to a two-element array.
    EXPECT_EQ(engine->EvalText("'[1,2]'.parseJSON().length"), "2");
}

// An engine whose JSON was removed before the prelude ran, with the engine's own kept aside.
std::shared_ptr<ScriptEngine> EngineWithPreludeJson(bool removeDateToJson) {
    // The engine's JSON is saved as native and the global removed, so the prelude takes its typeof
    // JSON!=='object' branch and builds its own.
    auto engine = ScriptEngine::Create();
    engine->AddCode("var native=JSON; delete this.JSON;");
    // Removing Date.prototype.toJSON lets a test check that the prelude supplies one.
    if (removeDateToJson) engine->AddCode("delete Date.prototype.toJSON;");
    engine->AddCode(JsonPrelude);
    EXPECT_EQ(engine->LastFailure(), ScriptFailure::kNone) << engine->LastErrorMessage().Raw();
    // Confirms JSON is a new object with a stringify function, not the one kept aside.
    EXPECT_TRUE(engine->EvalBool("JSON!==native && typeof JSON.stringify==='function'"));
    return engine;
}

// Each entry is an expression; the call below wraps it in parentheses so object literals are read
// as values, not blocks.
const char* const kValues[] = {
    "null", "true", "false", "0", "-1.5", "1e21", "NaN", "-Infinity", "'abc'",
    "'q\"b\\\\s/\\n\\t\\r\\b\\f'", "'\\u0001\\u001f'", "'\\u4e2d\\u6587'", "[]", "{}",
    "[1,'a',null,undefined,function(){}]", "{a:1,b:[2,{c:3}],u:undefined,f:function(){}}",
    "{'':0,'x y':[[],[{}]]}", "new Date(0)", "new String('s')", "new Number(3)", "new Boolean(false)",
    "Object.create({inherited:1},{own:{value:2,enumerable:true},hidden:{value:3}})",
    "{toJSON:function(key){return 'custom '+key}}", "{a:{toJSON:function(key){return key}}}",
    "undefined", "function(){}",
};
// Each entry is appended after the value as further arguments: indents over and under ten, a tab,
// a long string, two replacer functions and an array of keys that holds a number.
const char* const kStringifyArguments[] = {
    "", ",null,2", ",null,20", ",null,'\\t'", ",null,'--------------x'",
    ",function(k,x){return typeof x==='number'?x*2:x}",
    ",function(k,x){return k==='a'?undefined:x}", ",['a','b',0]",
};

TEST(JsonPreludeImplementation, StringifyAgreesWithTheEngine) {
    auto engine = EngineWithPreludeJson(false);
    for (const char* value : kValues) {
        for (const char* arguments : kStringifyArguments) {
            // For value {} and arguments ,null,2 the call text is ({}),null,2) and the expression
            // below is String(JSON.stringify(({}),null,2)); String turns an undefined result into
            // text both sides can compare.
            const Text call = Text("(") + value + ")" + arguments + ")";
            SCOPED_TRACE(call);
            const Text ours = engine->EvalText("String(JSON.stringify(" + call + ")");
            EXPECT_EQ(engine->LastFailure(), ScriptFailure::kNone) << engine->LastErrorMessage().Raw();
            EXPECT_EQ(ours, engine->EvalText("String(native.stringify(" + call + ")"));
        }
    }
}

TEST(JsonPreludeImplementation, EscapesInvisibleAndSeparatorCharacters) {
    auto engine = EngineWithPreludeJson(false);
    EXPECT_EQ(engine->EvalText("JSON.stringify('\\u007f\\u00ad\\u200c\\u2028\\ufeff\\u200b')"),
              R"("\u007f\u00ad\u200c\u2028\ufeff?")");  // U+200B is not in the list: it stays a character
    // Control characters are escaped in keys as well as values.
    EXPECT_EQ(engine->EvalText("JSON.stringify({'\\u0000':'\\u001b'})"), R"({"\u0000":"\u001b"})");
}

TEST(JsonPreludeImplementation, BadReplacerAndCyclesThrow) {
    auto engine = EngineWithPreludeJson(false);
    // None of these is a function or an array, and the prelude must reject each.
    const char* const badReplacers[] = {"5", "{}", "'abc'", "true"};
    for (const char* replacer : badReplacers) {
        SCOPED_TRACE(replacer);
        // The catch reports whether the thrown value is an Error and its message, which must be
        // "JSON.stringify".
        EXPECT_EQ(engine->EvalText(Text("try{JSON.stringify({a:1},") + replacer +
                                   ")}catch(e){(e instanceof Error)+' '+e.message}"),
                  "true JSON.stringify");
    }
    // An object that holds itself must raise a TypeError instead of recursing.
    EXPECT_EQ(engine->EvalText("var o={};o.self=o;try{JSON.stringify(o)}catch(e){e.name}"), "TypeError");
}

// Each entry is a script string literal; its doubled backslashes leave the escapes for the JSON
// text to hold.
const char* const kParseTexts[] = {
    R"('{"a":[1,2,{"b":null}],"c":"\\u4e2d\\n\\/","d":-0.5e-3}')",
    "'[]'", "' 1 '", R"('"s"')", "'true'", "'null'", R"('[[[{"x":[{}]}]]]')",
};
// The second reviver adds one to every number, and the third removes members named a.
const char* const kRevivers[] = {
    "", ",function(k,v){return typeof v==='number'?v+1:v}", ",function(k,v){return k==='a'?undefined:v}",
};

TEST(JsonPreludeImplementation, ParseAgreesWithTheEngine) {
    auto engine = EngineWithPreludeJson(false);
    for (const char* text : kParseTexts) {
        for (const char* reviver : kRevivers) {
            const Text call = Text(text) + reviver + ")";
            SCOPED_TRACE(call);
            // Both parse results go through native.stringify, so the comparison does not depend on
            // the prelude's own stringify.
            const Text ours = engine->EvalText("native.stringify(JSON.parse(" + call + ")");
            EXPECT_EQ(engine->LastFailure(), ScriptFailure::kNone) << engine->LastErrorMessage().Raw();
            EXPECT_EQ(ours, engine->EvalText("native.stringify(native.parse(" + call + ")"));
        }
    }
}

TEST(JsonPreludeImplementation, TextThatFailsValidationIsASyntaxError) {
    auto engine = EngineWithPreludeJson(false);
    // Each text is accepted by a script evaluator but is not JSON, and every one must end in a
    // SyntaxError whose message is "JSON.parse".
    const char* const texts[] = {"'{a:1}'", R"("{'a':1}")", "'alert(1)'", "'new Date()'", "'[1]+[2]'"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(engine->EvalText(Text("try{JSON.parse(") + text + ");'parsed'}catch(e){e.name+' '+e.message}"),
                  "SyntaxError JSON.parse");
    }
}

TEST(JsonPreludeImplementation, DefinesDateToJsonWhereMissing) {
    auto engine = EngineWithPreludeJson(true);
    // The expected text keeps seconds and drops the 678 milliseconds, ending in Z.
    EXPECT_EQ(engine->EvalText("JSON.stringify([new Date(Date.UTC(2020,0,2,3,4,5,678))])"),
              R"(["2020-01-02T03:04:05Z"])");
    // An invalid date serializes as null.
    EXPECT_EQ(engine->EvalText("JSON.stringify({d:new Date(NaN)})"), R"({"d":null})");
    EXPECT_EQ(engine->EvalText("typeof String.prototype.toJSON + typeof Number.prototype.toJSON + "
                               "typeof Boolean.prototype.toJSON"),
              "functionfunctionfunction");
    // Each primitive's toJSON returns its own value: 5, x and true join to "5xtrue".
    EXPECT_EQ(engine->EvalText("(5).toJSON()+'x'.toJSON()+true.toJSON()"), "5xtrue");
}

}  // namespace
}  // namespace seo
