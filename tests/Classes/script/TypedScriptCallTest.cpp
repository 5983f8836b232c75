// The typed front end of the host: the same values reach the scripts as through a format text, and
// results come back owned.
#include <json/value.h>

#include "Classes/script/LuaArray.h"
#include "tests/Classes/script/ScriptHostFixture.h"

namespace lune::test {
namespace {

class TypedScriptCallTest : public ScriptHostFixture {
protected:
    // What the script saw of its arguments, as "type:value" joined by ",".
    void defineRecorder() {
        run("function rec(...) local n = select('#', ...); local out = {}; "
            "for i = 1, n do local v = select(i, ...); "
            "  if type(v) == 'table' then local keys = {}; for k, x in pairs(v) do keys[#keys + 1] = k .. '=' .. tostring(x) end; "
            "    table.sort(keys); out[#out + 1] = 'table:' .. table.concat(keys, ';') "
            "  elseif type(v) == 'userdata' then out[#out + 1] = 'userdata' "
            "  else out[#out + 1] = type(v) .. ':' .. tostring(v) end "
            "end; seen = table.concat(out, ',') end");
    }
    std::string seen() { return globalString("seen"); }
};

TEST_F(TypedScriptCallTest, ArgumentsReachTheScriptAsTheirFormatLetters) {
    defineRecorder();
    auto* arr = LuaArray::create();
    const std::string text = "txt";
    host->languageTexts["hello"] = "Hello";
    Json::Value table;
    table["a"] = 1;
    table["b"] = "two";

    ASSERT_TRUE(host->cppCallLuaFun("rec", "%d%f%b%s%s%j%x%o%o", 7, 0.1, 1, "lit", text.c_str(), R"({"a":1,"b":"two"})",
                                    "parsing", static_cast<Object*>(arr), static_cast<Object*>(nullptr)));
    const std::string formatted = seen();
    run("seen = nil");
    ASSERT_TRUE(host->callScript("rec", 7, 0.1, true, "lit", text, table, ScriptLanguageTexts{"parsing"}, arr, nullptr));
    EXPECT_EQ(seen(), formatted);
    EXPECT_NE(formatted.find("number:7,number:0.10000000149012"), std::string::npos) << formatted;  // single precision
    EXPECT_NE(formatted.find("string:lit,string:txt,table:a=1;b=two,table:hello=Hello,userdata,nil"), std::string::npos)
        << formatted;

    // A float and a double send the same single-precision number.
    ASSERT_TRUE(host->callScript("rec", 2.7f));
    const std::string asFloat = seen();
    ASSERT_TRUE(host->callScript("rec", 2.7));
    EXPECT_EQ(seen(), asFloat);
    ASSERT_TRUE(host->callScript("rec"));
    EXPECT_EQ(seen(), "");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(TypedScriptCallTest, EmptyJsonAndEmptyTagAreLoggedAndSentAsNil) {
    defineRecorder();
    ASSERT_TRUE(host->callScript("rec", Json::Value(), 1));
    EXPECT_TRUE(log.hasLine("[LUA ERROR] Json Value cannot be null "));
    EXPECT_EQ(seen(), "nil:nil,number:1");
    ASSERT_TRUE(host->callScript("rec", ScriptLanguageTexts{""}, ScriptLanguageTexts{}));
    EXPECT_EQ(log.countContaining("The data can not be empty"), 2u);
    EXPECT_EQ(seen(), "nil:nil,nil:nil");
}

TEST_F(TypedScriptCallTest, ResultsOfEachKind) {
    run("function num(v) return v end; function yes() return true end; function txt(i) return 'text' .. i end; "
        "function tab() return {a = 3} end; function same(o) return o end; function none() end");
    EXPECT_EQ(host->callScriptFor<int>("num", 42), 42);
    EXPECT_EQ(host->callScriptFor<int>("num", "-3.7"), -3);
    EXPECT_FLOAT_EQ(host->callScriptFor<float>("num", 2.5).value_or(0), 2.5f);
    EXPECT_EQ(host->callScriptFor<bool>("yes"), true);
    EXPECT_EQ(host->callScriptFor<std::string>("num", 12), "12");  // a number reads as its text
    const Json::Value t = host->callScriptFor<Json::Value>("tab").value_or(Json::Value());
    EXPECT_EQ(t["a"].asInt(), 3);
    auto* arr = LuaArray::create();
    EXPECT_EQ(host->callScriptFor<Object*>("same", arr), std::optional<Object*>(arr));
    // A nil object is a null pointer, not a failure.
    EXPECT_EQ(host->callScriptFor<Object*>("none"), std::optional<Object*>(nullptr));
}

TEST_F(TypedScriptCallTest, TextResultsAreOwnedCopies) {
    run("function txt(i) return 'text' .. i end");
    const std::optional<std::string> first = host->callScriptFor<std::string>("txt", 1);
    ASSERT_TRUE(first);
    // The next call clears the stack that held the first text; the copy outlives it.
    ASSERT_EQ(host->callScriptFor<std::string>("txt", 2), "text2");
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(*first, "text1");
    run("function nul() return 'a\\0b' end");
    EXPECT_EQ(host->callScriptFor<std::string>("nul"), std::string("a\0b", 3));
}

TEST_F(TypedScriptCallTest, RefusedResultsAndFailedCallsGiveNothing) {
    run("function none() end; function five() return 5 end; function boom() error('boom') end; "
        "function __G__TRACKBACK__(msg) got = msg end");
    struct Refusal {
        bool gave;
        const char* line;
    };
    const Refusal refusals[] = {
        {host->callScriptFor<int>("none").has_value(), "[LUA ERROR] return value is not int"},
        {host->callScriptFor<float>("none").has_value(), "[LUA ERROR] return value is not float"},
        {host->callScriptFor<bool>("five").has_value(), "[LUA ERROR] return value is not boolean"},
        {host->callScriptFor<std::string>("none").has_value(), "[LUA ERROR] return value is not string"},
        {host->callScriptFor<Object*>("five").has_value(), "[LUA ERROR] return value is not Object type"},
        {host->callScriptFor<Json::Value>("five").has_value(), "[LUA ERROR] return value is not table type"},
        {host->callScriptFor<int>("missing").has_value(), "[LUA ERROR] name 'missing' does not represent a Lua function"},
    };
    for (const Refusal& r : refusals) {
        EXPECT_FALSE(r.gave) << r.line;
        EXPECT_TRUE(log.hasLine(r.line)) << r.line;
    }
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_FALSE(host->callScript("missing", 1));
    EXPECT_FALSE(host->callScriptFor<int>("boom", 1).has_value());
    EXPECT_NE(globalString("got").find("boom"), std::string::npos);
    EXPECT_FALSE(host->callScript("boom"));
    EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
}  // namespace lune::test
