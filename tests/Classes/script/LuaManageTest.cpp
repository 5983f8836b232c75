/*
 * Drives calls from C++ into Lua through cppCallLuaFun() and checks arguments, results, log lines
 * and the Lua stack. The format is split at "%": letters before the ":" piece push arguments, and
 * letters after it name the results, which are written through pointers. Results of a successful
 * call stay on the stack until the next call, which keeps text results valid, while a refused
 * result leaves the stack empty. Further tests cover script callbacks registered for a native
 * object, the choice between packaged and downloaded script files, and the rebuilding of the
 * shared host.
 */
#include <json/value.h>

#include "Classes/loader/GameVersion.h"
#include "Classes/script/LuaArray.h"
#include "tests/Classes/script/ScriptHostFixture.h"
#include "engine/ui/Widgets.h"

namespace lune::test {
namespace {

class LuaManageTest : public ScriptHostFixture {};

TEST_F(LuaManageTest, FormatWithoutPercentIsRefused) {
    run("called = false; function f() called = true end");
    // The format "s" has no "%", so the call is refused before f runs and the global stays false.
    EXPECT_FALSE(host->cppCallLuaFun("f", "s"));
    EXPECT_TRUE(log.hasLine("[LUA ERROR] must be use % by format!"));
    // globalString() gives only the type name for a boolean, so the value itself is read from the
    // stack below.
    EXPECT_EQ(globalString("called"), "<boolean>");
    lua_getglobal(L, "called");
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_pop(L, 1);
}

TEST_F(LuaManageTest, MissingFunctionIsReported) {
    run("notAFunction = 5");
    EXPECT_FALSE(host->cppCallLuaFun("nope", "%"));
    EXPECT_TRUE(log.hasLine("[LUA ERROR] name 'nope' does not represent a Lua function"));
    // A name that holds a number is refused just like an undefined one, and a null name is logged
    // as an empty one.
    EXPECT_FALSE(host->cppCallLuaFun("notAFunction", "%"));
    EXPECT_TRUE(log.hasLine("[LUA ERROR] name 'notAFunction' does not represent a Lua function"));
    EXPECT_FALSE(host->cppCallLuaFun(nullptr, "%"));
    EXPECT_TRUE(log.hasLine("[LUA ERROR] name '' does not represent a Lua function"));
    // The refused lookups must also remove what they pushed, or the stack would grow with each
    // failed call.
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaManageTest, PercentAloneCallsWithNothing) {
    // Starting at -1 separates "never called" from "called with no arguments", which gives 0.
    run("n = -1; function f(...) n = select('#', ...); return 1, 2 end");
    EXPECT_TRUE(host->cppCallLuaFun("f", "%"));
    EXPECT_EQ(globalNumber("n"), 0);
    // f returns two values, but the format has no ":" piece, so zero results are requested and Lua
    // drops both.
    EXPECT_EQ(lua_gettop(L), 0);  // no result requested
}

TEST_F(LuaManageTest, UnknownPiecesPushNothingAndConsumeNothing) {
    run("n = -1; function f(...) n = select('#', ...); a = ... end");
    // The piece "y" takes no argument; if it did, the "s" after it would read past "first".
    EXPECT_TRUE(host->cppCallLuaFun("f", "y%s", "first"));
    EXPECT_EQ(globalNumber("n"), 1);
    EXPECT_EQ(globalString("a"), "first");
    // The pieces are "q", "sx" and "s". Only the last is a known letter, so it gets the single
    // argument.
    EXPECT_TRUE(host->cppCallLuaFun("f", "%q%sx%s", "second"));
    EXPECT_EQ(globalNumber("n"), 1);
    EXPECT_EQ(globalString("a"), "second");
}

TEST_F(LuaManageTest, ArgumentLettersPushTheirKinds) {
    run("function f(d, f, b, s, s2) r = table.concat({type(d), tostring(d), type(f), tostring(f), type(b), "
        "tostring(b), type(s), s, type(s2)}, ',') end");
    // A null text arrives as nil, and the int 1 given for "b" arrives as true.
    EXPECT_TRUE(host->cppCallLuaFun("f", "%d%f%b%s%s", 7, 0.1, 1, "txt", static_cast<const char*>(nullptr)));
    // The real is rounded to single precision before it is pushed.
    char expected[128];
    // 0.1f widened to double prints as 0.10000000149012 with 14 digits, not as 0.1, so the
    // expected text must be built from the float.
    std::snprintf(expected, sizeof expected, "number,7,number,%.14g,boolean,true,string,txt,nil",
                  static_cast<double>(0.1f));
    EXPECT_EQ(globalString("r"), expected);
}

// One row per refused result: the body of f, the format, the expected return value and the line
// that must be logged.
struct ResultCase {
    const char* body;
    const char* format;
    bool ok;
    const char* logLine;
};

// A result letter does not take just any value: the number 1 and nil are both refused as booleans,
// and a function that returns nothing is refused for an int.
TEST_F(LuaManageTest, ResultLettersAcceptOnlyTheirKinds) {
    const ResultCase cases[] = {
        {"return", "%s%:%d", false, "[LUA ERROR] return value is not int"},
        {"return 1", "%s%:%b", false, "[LUA ERROR] return value is not boolean"},
        {"return nil", "%s%:%b", false, "[LUA ERROR] return value is not boolean"},
        {"return {}", "%s%:%f", false, "[LUA ERROR] return value is not float"},
        {"return true", "%s%:%s", false, "[LUA ERROR] return value is not string"},
        {"return 5", "%s%:%o", false, "[LUA ERROR] return value is not Object type"},
        {"return 'x'", "%s%:%t", false, "[LUA ERROR] return value is not table type"},
        {"return 5", "%s%:%w", false, "[LUA ERROR] return value is not UIWidget type"},
    };
    for (const ResultCase& c : cases) {
        log.clear();
        run(std::string("function f() ") + c.body + " end");
        int i = 0;
        // One int serves for all result kinds because each row is refused before anything is
        // written. A row that succeeds would need a variable of the matching type.
        EXPECT_EQ(host->cppCallLuaFun("f", c.format, "a", &i), c.ok) << c.body << " " << c.format;
        EXPECT_TRUE(log.hasLine(c.logLine)) << c.body << " " << c.format;
        EXPECT_EQ(lua_gettop(L), 0);
    }
}

TEST_F(LuaManageTest, NumbersAndTextsConvertAsDescribed) {
    run("function f(v) return v end");
    const char* s = nullptr;
    run("function twelve() return 12 end");
    // Lua converts between numbers and texts, so 12 can be read as "12", and the text '42.9' below
    // can be read as an int.
    ASSERT_TRUE(host->cppCallLuaFun("twelve", "%s%:%s", "x", &s));
    EXPECT_STREQ(s, "12");
    int d = 0;
    run("function g() return '42.9' end");
    ASSERT_TRUE(host->cppCallLuaFun("g", "%:%d", &d));
    EXPECT_EQ(d, 42);
    run("function h() return -3.7 end");
    ASSERT_TRUE(host->cppCallLuaFun("h", "%:%d", &d));
    // The fraction is cut toward zero, so -3.7 gives -3 and not -4.
    EXPECT_EQ(d, -3);
    run("function huge() return 1e300 end");
    ASSERT_TRUE(host->cppCallLuaFun("huge", "%:%d", &d));
    // A number too large for an int is held at the upper limit.
    EXPECT_EQ(d, INT_MAX);
    float f = 0;
    run("function k() return '2.5' end");
    ASSERT_TRUE(host->cppCallLuaFun("k", "%:%f", &f));
    EXPECT_FLOAT_EQ(f, 2.5f);
    bool b = false;
    run("function t() return true end");
    ASSERT_TRUE(host->cppCallLuaFun("t", "%:%b", &b));
    EXPECT_TRUE(b);
}

TEST_F(LuaManageTest, NilObjectResultGivesNone) {
    run("function f(s) return nil end");
    // Starts as a non-null pointer that is never followed, so the check proves that a nil result
    // really writes null.
    Object* o = reinterpret_cast<Object*>(0x1);
    EXPECT_TRUE(host->cppCallLuaFun("f", "%s%:%o", "x", &o));
    EXPECT_EQ(o, nullptr);
}

TEST_F(LuaManageTest, ObjectsGoOutAsOneScriptValueAndComeBack) {
    auto* arr = LuaArray::create();
    // The first call stores the value and the second compares with rawequal, which is true only if
    // the same object arrives as the identical script value.
    run("function keep(o) if first == nil then first = o else same = rawequal(first, o) end; return o end");
    Object* back = nullptr;
    ASSERT_TRUE(host->cppCallLuaFun("keep", "%o%:%o", arr, &back));
    EXPECT_EQ(back, arr);
    ASSERT_TRUE(host->cppCallLuaFun("keep", "%o%:%o", arr, &back));
    lua_getglobal(L, "same");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    EXPECT_EQ(arr->refCount(), 1u);  // handing to scripts adds no reference
}

TEST_F(LuaManageTest, WidgetResults) {
    run("function widget() return UIButton:create() end; function node() return Node:create() end; "
        "function none() return nil end");
    Object* w = nullptr;
    ASSERT_TRUE(host->cppCallLuaFun("widget", "%:%w", &w));
    ASSERT_NE(w, nullptr);
    EXPECT_NE(dynamic_cast<UIButton*>(w), nullptr);
    // A plain node is an object but not a widget, so "w" refuses it, while nil is accepted and
    // gives null.
    EXPECT_FALSE(host->cppCallLuaFun("node", "%:%w", &w));
    EXPECT_TRUE(log.hasLine("[LUA ERROR] return value is not UIWidget type"));
    ASSERT_TRUE(host->cppCallLuaFun("none", "%:%w", &w));
    EXPECT_EQ(w, nullptr);
}

TEST_F(LuaManageTest, ExactlyThePiecesAfterTheColonAreRequested) {
    run("function f(a, b, c) n = select('#', a, b, c); return 10, 20, 30 end");
    int x = 0, y = 0;
    // Three values come back but only two are requested, so the 30 is dropped.
    ASSERT_TRUE(host->cppCallLuaFun("f", "%d%d%d%:%d%d", 1, 2, 3, &x, &y));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(lua_gettop(L), 2);  // the results stay until the next call
}

TEST_F(LuaManageTest, ManyResults) {
    run("function f() return 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18 end");
    int v[18] = {};
    ASSERT_TRUE(host->cppCallLuaFun("f", "%:%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%dx%d%d", &v[0], &v[1], &v[2], &v[3], &v[4],
                                    &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13], &v[14], &v[15],
                                    &v[16], &v[17]));
    // Eighteen letters and a mistyped piece after ":": 19 results are requested, 18 are read.
    EXPECT_EQ(lua_gettop(L), 19);
    // The mistyped piece takes no result, so the letter after it still reads value 17, into v[16].
    // The 19th value requested is nil, since f returns 18.
    for (int i = 0; i < 18; ++i) EXPECT_EQ(v[i], i + 1) << i;
}

TEST_F(LuaManageTest, ARefusedResultKeepsTheRestUntouched) {
    run("function f() return 5, 'no', 7 end");
    // The start values show what was written: a receives 5, the text 'no' is refused for b, and c
    // is never reached.
    int a = -1, c = -1;
    bool b = true;
    EXPECT_FALSE(host->cppCallLuaFun("f", "%:%d%b%d", &a, &b, &c));
    EXPECT_EQ(a, 5);
    EXPECT_TRUE(b);
    EXPECT_EQ(c, -1);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaManageTest, TextResultsStayValidUntilTheNextCall) {
    run("function f(i) return 'text' .. i end");
    const char* s = nullptr;
    ASSERT_TRUE(host->cppCallLuaFun("f", "%d%:%s", 1, &s));
    // A full collection would free a text that nothing refers to. The result is still on the
    // stack, so the pointer stays valid.
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_STREQ(s, "text1");
}

TEST_F(LuaManageTest, ScriptErrorsGoToTheTracebackFunction) {
    run("function __G__TRACKBACK__(msg) got = msg end; function f() error('boom') end");
    // The call reports failure even though the traceback function has handled the message.
    EXPECT_FALSE(host->cppCallLuaFun("f", "%"));
    EXPECT_NE(globalString("got").find("boom"), std::string::npos);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaManageTest, MissingOrFailingTracebackIsLoggedOnce) {
    run("function f() error('boom') end");
    EXPECT_FALSE(host->cppCallLuaFun("f", "%"));
    EXPECT_TRUE(log.hasLine("[LUA ERROR] name '__G__TRACKBACK__' does not represent a Lua function"));
    // Now the traceback function fails too. Its own error is logged once and not handed to the
    // traceback again.
    run("function __G__TRACKBACK__(msg) error('again') end");
    log.clear();
    EXPECT_FALSE(host->cppCallLuaFun("f", "%"));
    EXPECT_EQ(log.countContaining("again"), 1u);
}

TEST_F(LuaManageTest, JsonAndLanguageArguments) {
    // Array elements arrive under the text keys '0', '1' and '2', not under Lua's numbers from 1.
    run("function f(t) kind = type(t); if t then v0, v1, v2 = t['0'], t['1'], t['2'] end end");
    ASSERT_TRUE(host->cppCallLuaFun("f", "%j", "[10, \"a\", 2.5]"));
    EXPECT_EQ(globalString("kind"), "table");
    EXPECT_EQ(globalString("v0"), "10");
    EXPECT_EQ(globalString("v1"), "a");
    // The six decimals show that the number arrives as text; Lua itself would print 2.5.
    EXPECT_EQ(globalString("v2"), "2.500000");
    // A null document and one that does not parse both reach f as nil. The function still runs, so
    // the call returns true.
    ASSERT_TRUE(host->cppCallLuaFun("f", "%j", "null"));
    EXPECT_TRUE(log.hasLine("[LUA ERROR] Json Value cannot be null "));
    EXPECT_EQ(globalString("kind"), "nil");
    ASSERT_TRUE(host->cppCallLuaFun("f", "%j", "{broken"));
    EXPECT_EQ(globalString("kind"), "nil");

    host->languageTexts["hello"] = "Hello";
    run("function g(t) kind = type(t); if t then hello = t.hello end end");
    // The table handed to g is filled from the host's language texts. With an empty argument a
    // line is logged and g gets nil.
    ASSERT_TRUE(host->cppCallLuaFun("g", "%x", "parsing"));
    EXPECT_EQ(globalString("hello"), "Hello");
    ASSERT_TRUE(host->cppCallLuaFun("g", "%x", ""));
    EXPECT_TRUE(log.hasLine("[LUA ERROR] The data can not be empty "));
    EXPECT_EQ(globalString("kind"), "nil");
}

TEST_F(LuaManageTest, TableResultComesBackAsJson) {
    run("function f() return {a = 3, b = {1, 2}} end");
    Json::Value v;
    ASSERT_TRUE(host->cppCallLuaFun("f", "%:%t", &v));
    EXPECT_TRUE(v["a"].isInt64());
    EXPECT_EQ(v["a"].asInt(), 3);
    ASSERT_TRUE(v["b"].isArray());
    // Lua's keys 1 and 2 become a JSON array counted from 0, so b[1] is read as v["b"][0].
    EXPECT_TRUE(v["b"][0].isDouble());
}

TEST_F(LuaManageTest, NestedCallsFromNativeFunctions) {
    // dispatch() leads back into Lua to respondEvent() while f is still running. The inner call
    // must leave the outer one's stack alone, or the result "done" would be lost.
    run("events = {}; function respondEvent(name) events[#events + 1] = name end; "
        "function f() dispatch('inner'); return 'done' end");
    const char* s = nullptr;
    ASSERT_TRUE(host->cppCallLuaFun("f", "%:%s", &s));
    EXPECT_STREQ(s, "done");
    run("assert(events[1] == 'inner')");
}

TEST_F(LuaManageTest, CustomCallbackReachesTheRegisteredFunction) {
    auto* native = LuaArray::create();
    auto* payload = LuaArray::create();
    host->cppCallLuaFun("noop", "%");  // nothing registered: nothing happens below either
    Json::Value v;
    v["k"] = 5;
    host->cppCallCustomCBackLuaFun(native, payload, v);
    // The handler belongs to native, but the object it receives is the payload, which the check on
    // got confirms.
    run("function setup(n) registerScriptHandler(n, function(o, t) got, k = o, t and t.k end) end");
    ASSERT_TRUE(host->cppCallLuaFun("setup", "%o", native));
    host->cppCallCustomCBackLuaFun(native, payload, v);
    EXPECT_EQ(globalString("k"), "5");
    lua_getglobal(L, "got");
    EXPECT_EQ(ScriptEngine::toObject(L, -1), payload);
    lua_pop(L, 1);

    // Registering again replaces; a scalar value is passed as nil.
    run("function setup2(n) registerScriptHandler(n, function(o, t) second, tk = true, type(t) end) end");
    ASSERT_TRUE(host->cppCallLuaFun("setup2", "%o", native));
    // A null payload is allowed. The scalar 3 cannot become a table, so a line is logged and the
    // handler still runs, with nil as its second argument.
    host->cppCallCustomCBackLuaFun(native, nullptr, Json::Value(3));
    EXPECT_TRUE(log.hasLine("[LUA ERROR] analyticalObjectSender _value is empty!"));
    EXPECT_EQ(globalString("tk"), "nil");

    run("function clear(n) unregisterScriptHandler(n) end");
    ASSERT_TRUE(host->cppCallLuaFun("clear", "%o", native));
    // Reset first, because the earlier call left it true; a handler that still ran would set it
    // again.
    run("second = nil");
    host->cppCallCustomCBackLuaFun(native, nullptr, v);
    EXPECT_EQ(globalString("second"), "<nil>");
}

TEST_F(LuaManageTest, CustomCallbackRefusesNoNativeObject) {
    host->cppCallCustomCBackLuaFun(nullptr, nullptr, Json::Value());
    EXPECT_TRUE(log.hasLine("Assert failed: CLuaManager.cppCallCustomCBackLuaFun - invalid uNativeObject"));
}

TEST_F(LuaManageTest, RegisterLuaFilePrefersTheDownloadedVersion) {
    writeFile(resources_ + "luaScript/a.lua", "which = 'packaged'");
    ASSERT_TRUE(host->registerLuaFile("luaScript/a.lua"));
    EXPECT_EQ(globalString("which"), "packaged");

    Json::Value map;
    // The mapped value replaces the file name and keeps directory and extension, so
    // "luaScript/a.lua" is looked for as "luaScript/v1.lua" in the writable directory.
    map["luaScript/a.lua"] = "v1";
    GameVersion::setResMap(map);
    writeFile(writable_ + "luaScript/v1.lua", "which = 'downloaded'");
    ASSERT_TRUE(host->registerLuaFile("luaScript/a.lua"));
    EXPECT_EQ(globalString("which"), "downloaded");

    // Without the downloaded version the packaged file runs, even when the writable directory
    // holds a file under the unmapped name.
    map["luaScript/a.lua"] = "v2";
    GameVersion::setResMap(map);
    writeFile(writable_ + "luaScript/a.lua", "which = 'stray'");
    ASSERT_TRUE(host->registerLuaFile("luaScript/a.lua"));
    EXPECT_EQ(globalString("which"), "packaged");
    // The map is set through a static call and outlives this test, so it is emptied for the tests
    // that follow.
    GameVersion::setResMap(Json::Value(Json::objectValue));

    EXPECT_FALSE(host->registerLuaFile("luaScript/none.lua"));
}

TEST_F(LuaManageTest, SharedHostAndItsStartUp) {
    // With false the call only returns a host that already exists, so after the purge below it
    // gives null.
    EXPECT_EQ(LuaManage::sharedHD(false), host);
    run("assert(type(dispatch) == 'function'); assert(package.loaders[2] ~= nil)");
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "path");
    // Copied before the pop, since Lua may free a string once it has left the stack.
    const std::string path = lua_tostring(L, -1);
    lua_pop(L, 2);
    // The doubled slash is expected: writable_ already ends in one, and the search entry adds
    // another.
    EXPECT_NE(path.find(";" + writable_ + "/?.lua"), std::string::npos) << path;
    LuaManage::purgeShared();
    EXPECT_EQ(LuaManage::sharedHD(false), nullptr);
    // The purge ends the old host and its Lua state, so both fixture members must point to the new
    // ones before the teardown.
    host = LuaManage::sharedHD(true);
    L = host->state();
}

}  // namespace
}  // namespace lune::test
