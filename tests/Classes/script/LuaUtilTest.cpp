/*
 * Checks the conversions between JSON values and Lua tables, the pushing of native objects and the
 * script loader, against a live interpreter. JSON goes in through analyticalObject and is asserted
 * from Lua code, while tables built by Lua are read back through analyticalTable. Both directions
 * work on the one stack L, so several tests also check its height, and conversion errors are
 * looked up in the captured log. JSON scalars become strings on the way in, so the two directions
 * are not inverses.
 */
#include <json/reader.h>

#include "Classes/loader/GameVersion.h"
#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaUtil.h"
#include "tests/Classes/script/ScriptHostFixture.h"

namespace lune::test {
namespace {

class LuaUtilTest : public ScriptHostFixture {
protected:
    static Json::Value parse(const std::string& text) {
        Json::Value v;
        Json::CharReaderBuilder b;
        std::string errs;
        std::istringstream in(text);
        EXPECT_TRUE(Json::parseFromStream(b, in, &v, &errs)) << text;
        return v;
    }
    // Converts the value of the global expression `expr` back to JSON.
    Json::Value tableOf(const std::string& expr) {
        // run() records a failure without ending this function, so after a bad expression the
        // conversion goes on with whatever __t held before.
        run("__t = " + expr);
        lua_getglobal(L, "__t");
        // With true the table is popped after the conversion, which leaves the stack at its
        // earlier height.
        return LuaUtil::analyticalTable(L, true);
    }
    // analyticalObject fills the table on top of the stack and leaves it there for lua_setglobal
    // to pop.
    void setGlobalTable(const char* name, const Json::Value& v) {
        lua_newtable(L);
        LuaUtil::analyticalObject(L, v);
        lua_setglobal(L, name);
    }
};

TEST_F(LuaUtilTest, JsonScalarsArriveAsStringsWithStringPositions) {
    setGlobalTable("t", parse(R"([10, "a", 2.5])"));
    // Array positions count from 0 and are stored under string keys, so numeric lookups find
    // nothing. 2.5 is printed with six decimals.
    run("assert(t['0'] == '10' and t['1'] == 'a' and t['2'] == '2.500000'); assert(t[0] == nil and t[1] == nil)");
    setGlobalTable("o", parse(R"({"n": null, "f": false, "t": true, "inner": {"x": [1]}})"));
    // Null and both booleans arrive as empty strings, so a script can't tell them apart. Nested
    // containers follow the same rules.
    run("assert(o.n == '' and o.f == '' and o.t == ''); assert(o.inner.x['0'] == '1')");
    // Scalars leave the table unchanged.
    setGlobalTable("s", parse("5"));
    run("assert(next(s) == nil)");
}

TEST_F(LuaUtilTest, CstiFollowsTheScalarRule) {
    EXPECT_EQ(LuaUtil::csti(Json::Value(5)), "5");
    EXPECT_EQ(LuaUtil::csti(Json::Value(0.5)), "0.500000");
    EXPECT_EQ(LuaUtil::csti(Json::Value("t")), "t");
    EXPECT_EQ(LuaUtil::csti(Json::Value(true)), "");
    EXPECT_EQ(LuaUtil::csti(Json::Value()), "");
}

TEST_F(LuaUtilTest, TablesBecomeObjectsOrArrays) {
    const Json::Value seq = tableOf("{1, 2, 3}");
    ASSERT_TRUE(seq.isArray());
    ASSERT_EQ(seq.size(), 3u);
    for (Json::ArrayIndex i = 0; i < 3; ++i) {
        // Numbers in a sequence stay doubles even when whole, unlike the whole number under a
        // string key below, which comes back integral.
        EXPECT_TRUE(seq[i].isDouble());
        EXPECT_EQ(seq[i].asDouble(), i + 1.0);
    }
    const Json::Value whole = tableOf("{k = 3}");
    EXPECT_TRUE(whole["k"].isIntegral());
    EXPECT_EQ(whole["k"].asInt(), 3);
    const Json::Value real = tableOf("{k = 3.5}");
    EXPECT_TRUE(real["k"].isDouble());
    EXPECT_EQ(real["k"].asDouble(), 3.5);
    const Json::Value mixed = tableOf("{b = true, s = 'x', t = {1}, f = print}");
    EXPECT_TRUE(mixed["b"].asBool());
    EXPECT_EQ(mixed["s"].asString(), "x");
    EXPECT_TRUE(mixed["t"].isArray());
    // A function value is left out altogether, not stored as null.
    EXPECT_FALSE(mixed.isMember("f"));
    EXPECT_TRUE(tableOf("{}").isNull());
}

TEST_F(LuaUtilTest, TablesOfOnlyFunctionsOrUserdataAreNull) {
    // Nothing convertible: the same null an empty table gives, whichever kind of key.
    for (const char* expr : {"{f = print}", "{print, io.stdout}", "{u = io.stdout, g = function() end}"}) {
        EXPECT_TRUE(tableOf(expr).isNull()) << expr;
    }
    // Nested, the member is kept and holds null.
    const Json::Value nested = tableOf("{n = 1, inner = {f = print}}");
    ASSERT_TRUE(nested.isObject());
    EXPECT_TRUE(nested.isMember("inner"));
    EXPECT_TRUE(nested["inner"].isNull());
    // A skipped function does not decide the kind of the table: the strings after it still count.
    const Json::Value after = tableOf("{print, x = 'y'}");
    ASSERT_TRUE(after.isObject());
    EXPECT_EQ(after["x"].asString(), "y");
    EXPECT_FALSE(log.hasLine("[LUA ERROR] read table mixes string keys with other keys"));
}

TEST_F(LuaUtilTest, UnreadableKeysStopTheConversion) {
    const Json::Value v = tableOf("{[true] = 1}");
    EXPECT_TRUE(log.hasLine("[LUA ERROR] read table argi is must to be number"));
    // A bad key yields an empty string value, which differs from the null of an empty table.
    EXPECT_TRUE(v.isString());
    EXPECT_EQ(v.asString(), "");
    // Stopping in mid-traversal must still remove the key, the value and the table from the stack.
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaUtilTest, MixedKeysKeepTheFirstKind) {
    const Json::Value v = tableOf("{1, 2, x = 'y'}");
    EXPECT_TRUE(log.hasLine("[LUA ERROR] read table mixes string keys with other keys"));
    // Keys 1 and 2 are met first and settle on an array, so x is dropped and the size stays 2.
    ASSERT_TRUE(v.isArray());
    EXPECT_EQ(v.size(), 2u);
}

TEST_F(LuaUtilTest, RoundTripIsLossy) {
    setGlobalTable("t", parse(R"({"n": 5})"));
    lua_getglobal(L, "t");
    const Json::Value back = LuaUtil::analyticalTable(L, false);
    EXPECT_EQ(lua_gettop(L), 1);  // no pop without the flag
    lua_pop(L, 1);
    // The 5 became "5" on the way in, and reading back doesn't turn it into a number again.
    EXPECT_TRUE(back["n"].isString());
    EXPECT_EQ(back["n"].asString(), "5");
}

TEST_F(LuaUtilTest, PushingObjectsAndSenders) {
    // A null object still pushes one value, nil, so the stack grows by one on failure as well.
    EXPECT_EQ(LuaUtil::analyticalPushObject(L, nullptr, "Object"), -1);
    EXPECT_TRUE(lua_isnil(L, -1));
    auto* arr = LuaArray::create();
    EXPECT_EQ(LuaUtil::analyticalPushObject(L, arr, "Object"), 0);
    // Pushing gives the object a script id equal to its object id and records the type name under
    // it.
    EXPECT_EQ(arr->scriptId(), arr->objectId());
    EXPECT_EQ(host->engine()->recordedTypeName(arr->scriptId()), "Object");
    lua_settop(L, 0);
    LuaUtil::analyticalObjectSender(L, Json::Value("x"));
    // A scalar can't be sent as a table: nil is pushed in its place and an error is logged.
    EXPECT_TRUE(lua_isnil(L, -1));
    EXPECT_TRUE(log.hasLine("[LUA ERROR] analyticalObjectSender _value is empty!"));
    LuaUtil::analyticalObjectSender(L, parse("[1]"));
    EXPECT_TRUE(lua_istable(L, -1));
    lua_settop(L, 0);
}

TEST_F(LuaUtilTest, RequireLoadsThroughTheResourceMapping) {
    writeFile(resources_ + "mod.lua", "return 'plain'");
    writeFile(resources_ + "luaScript.dotted", "return 'exact'");
    // "mod" is found by adding .lua. The second file bears the module name exactly, with no
    // extension, and its dot isn't read as a directory separator.
    run("a = require('mod'); b = require('luaScript.dotted')");
    EXPECT_EQ(globalString("a"), "plain");
    EXPECT_EQ(globalString("b"), "exact");

    Json::Value map;
    // The key is the script path with .lua, the value the stored name without it. So luaScript/m
    // is looked up as luaScript/m.lua, gives abc, and loads luaScript/abc.lua from the writable
    // directory.
    map["luaScript/m.lua"] = "abc";
    GameVersion::setResMap(map);
    writeFile(writable_ + "luaScript/abc.lua", "return 'mapped'");
    run("c = require('luaScript/m')");
    EXPECT_EQ(globalString("c"), "mapped");
    // The map is set through a static call, so it is emptied before the requires below.
    GameVersion::setResMap(Json::Value(Json::objectValue));

    const std::string err = runError("require('absent_module')");
    EXPECT_NE(err.find("absent_module"), std::string::npos) << err;
    writeFile(resources_ + "bad.lua", "this is not lua");
    const std::string bad = runError("require('bad')");
    EXPECT_NE(bad.find("bad.lua"), std::string::npos) << bad;
}

TEST_F(LuaUtilTest, LoaderAndPathHooks) {
    EXPECT_EQ(LuaUtil::luaA_LoadFile(L, "missing"), -1);
    writeFile(resources_ + "empty.lua", "");
    // An empty file is reported just like a missing one.
    EXPECT_EQ(LuaUtil::luaA_LoadFile(L, "empty"), -1);
    LuaUtil::luaA_increaseDefaultPath(L, "/some/dir");
    // The negative index compares the tail of package.path, so the test doesn't depend on the
    // default entries before it.
    run("assert(package.path:sub(-#';/some/dir/?.lua') == ';/some/dir/?.lua')");
    run("package.loaders = nil");
    // With package.loaders gone there is no table to install a loader in.
    EXPECT_EQ(LuaUtil::luaA_SetLoader(L, &LuaUtil::luaA_DoFile), -1);
}

}  // namespace
}  // namespace lune::test
