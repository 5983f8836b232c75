#include <gtest/gtest.h>

#include "engine/core/AutoreleasePool.h"
#include "engine/script/Binding.h"
#include "engine/script/ScriptEngine.h"
#include "tests/support/LogCapture.h"

namespace {

class Gadget : public lune::Object {
public:
    int count = 0;
    std::string label;
    lune::Point pos;
    lune::Rect area;
    lune::Rgb tint;
    Json::Value data;
    // A plain pointer that holds no reference; the tests keep the other gadget alive themselves.
    Gadget* friendOf = nullptr;

    static Gadget* make(int start) {
        // The pool owns the new gadget, so it lives until the next drain unless somebody retains
        // it.
        auto* g = lune::autoreleased(new Gadget());
        g->count = start;
        return g;
    }
    void add(int n, bool twice) { count += twice ? 2 * n : n; }
    void setLabel(const std::string& s, const std::string& suffix) { label = s + suffix; }
    const std::string& getLabel() const { return label; }
    void setPos(lune::Point p) { pos = p; }
    lune::Point getPos() const { return pos; }
    lune::Size getSize() const { return {3, 4}; }
    void setArea(const lune::Rect& r) { area = r; }
    lune::Rect getArea() const { return area; }
    void setTint(lune::Rgb c) { tint = c; }
    lune::Rgb getTint() const { return tint; }
    void setData(const Json::Value& v) { data = v; }
    Json::Value getData() const { return data; }
    void setFriend(Gadget* g) { friendOf = g; }
    Gadget* getFriend() const { return friendOf; }
    float half(float v) const { return v / 2; }
    void setCount(int c) { count = c; }
};

// Adds nothing of its own, so a method that works on it from a script must come from Gadget.
class Widget : public Gadget {};

}  // namespace

LUNE_SCRIPT_TYPE(Gadget, "Gadget");
// The script name differs from the class name, and scripts and type checks use the script name.
LUNE_SCRIPT_TYPE(Widget, "TestWidget");

namespace lune::test {
namespace {

using script::Binding;

// Values after the method name are defaults for the last parameters: make starts at 7, add does
// not double, and setLabel appends "!".
const Binding kGadget[] = {
    LUNE_NEW(Gadget),
    LUNE_CLASS_FN(Gadget, make, 7),
    LUNE_METHOD(Gadget, add, false),
    LUNE_METHOD(Gadget, setLabel, script::Text{"!"}),
    LUNE_METHOD(Gadget, getLabel),
    LUNE_METHOD(Gadget, setPos),
    LUNE_METHOD(Gadget, getPos),
    LUNE_METHOD(Gadget, getSize),
    LUNE_METHOD(Gadget, setArea),
    LUNE_METHOD(Gadget, getArea),
    LUNE_METHOD(Gadget, setTint),
    LUNE_METHOD(Gadget, getTint),
    LUNE_METHOD(Gadget, setData),
    LUNE_METHOD(Gadget, getData),
    LUNE_METHOD(Gadget, setFriend),
    LUNE_METHOD(Gadget, getFriend),
    LUNE_METHOD(Gadget, half),
    LUNE_METHOD(Gadget, setCount),
};
const Binding kWidget[] = {LUNE_NEW(Widget)};

class BindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An engine left by an earlier test would bring its globals and known objects along.
        ScriptEngine::destroyInstance();
        engine = ScriptEngine::instance();
        L = engine->state();
        script::registerClass(L, "Gadget", "Object", kGadget);
        // Names Gadget as its base, which is registered just before.
        script::registerClass(L, "TestWidget", "Gadget", kWidget);
    }
    void TearDown() override {
        // The engine goes before the pool is drained, so gadgets still in the pool outlive the Lua
        // state.
        ScriptEngine::destroyInstance();
        AutoreleasePool::current().drain();
    }
    // Returns an empty string on success, otherwise the message of a failed load or a failed call.
    // The stack is cleared either way, so values a test left on it are gone afterwards.
    std::string err(const std::string& code) {
        std::string e;
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) e = lua_tostring(L, -1);
        lua_settop(L, 0);
        return e;
    }
    // A failed ASSERT leaves only this helper; the calling test goes on.
    void run(const std::string& code) { ASSERT_EQ(err(code), "") << code; }
    void set(const char* name, Object* o, const char* type) {
        engine->pushObject(o, type);
        lua_setglobal(L, name);
    }

    LogCapture log;
    ScriptEngine* engine = nullptr;
    lua_State* L = nullptr;
};

TEST_F(BindingTest, DefaultsFillLeftOutTrailingArguments) {
    auto* g = Gadget::make(0);
    set("g", g, "Gadget");
    // 2, then 2 * 2, then 1 make 7. An explicit nil counts as left out, so the last call does not
    // double.
    run("g:add(2); g:add(2, true); g:add(1, nil)");
    EXPECT_EQ(g->count, 7);
    run("g:setLabel('hi'); a = g:getLabel(); g:setLabel('x', '?'); b = g:getLabel()");
    run("assert(a == 'hi!' and b == 'x?')");
    run("m = Gadget:make(); assert(m:half(3) == 1.5)");
    lua_getglobal(L, "m");
    // make was called without a start value, so the count is its default, 7.
    EXPECT_EQ(static_cast<Gadget*>(ScriptEngine::toObject(L, -1))->count, 7);
    lua_pop(L, 1);
}

TEST_F(BindingTest, EngineValuesTravelAsTables) {
    auto* g = Gadget::make(0);
    set("g", g, "Gadget");
    run("g:setPos({x = 1.5, y = -2}); p = g:getPos(); s = g:getSize()");
    EXPECT_EQ(g->pos, Point(1.5f, -2.0f));
    run("assert(p.x == 1.5 and p.y == -2 and s.width == 3 and s.height == 4)");
    run("g:setArea({x = 1, y = 2, width = 3, height = 4}); r = g:getArea(); assert(r.width == 3 and r.y == 2)");
    EXPECT_EQ(g->area, Rect(1, 2, 3, 4));
    // Channels are held in 0 to 255: 300 becomes 255 and -5 becomes 0.
    run("g:setTint({r = 300, g = 128, b = -5}); c = g:getTint(); assert(c.r == 255 and c.g == 128 and c.b == 0)");
    // The list comes back as a table with text keys counted from zero, and its numbers as text
    // with six decimals. The second element, 2, is therefore found under '1'.
    run("g:setData({k = 'v', n = {1, 2}}); d = g:getData(); assert(d.k == 'v' and d.n['1'] == '2.000000')");
    EXPECT_EQ(g->data["k"].asString(), "v");
}

TEST_F(BindingTest, NumbersAndTextsConvertBothWays) {
    auto* g = Gadget::make(0);
    set("g", g, "Gadget");
    // The text '4' is taken as the number 4, and the numbers 12 and 5 become the texts "12" and
    // "5", joined to "125".
    run("g:add('4'); g:setLabel(12, 5)");
    EXPECT_EQ(g->count, 4);
    EXPECT_EQ(g->label, "125");
    // Out of range numbers are held inside the integer range.
    run("g:setCount(1e300)");
    EXPECT_EQ(g->count, INT_MAX);
    run("g:setCount(-1e300)");
    EXPECT_EQ(g->count, INT_MIN);
    // 0/0 is not a number and has no nearest integer; it becomes 0.
    run("g:setCount(0/0)");
    EXPECT_EQ(g->count, 0);
    // The fraction is cut towards zero; rounding down would give -3.
    run("g:setCount(-2.9)");
    EXPECT_EQ(g->count, -2);
}

TEST_F(BindingTest, FailedConversionsLogAndChangeNothing) {
    auto* g = Gadget::make(0);
    g->pos = Point(9, 9);
    set("g", g, "Gadget");
    // A failed conversion is logged but raises no Lua error, which is why run succeeds here. The
    // object itself is argument 1, so the first written argument is reported as #2.
    run("r = g:add('many')");
    EXPECT_EQ(g->count, 0);
    EXPECT_TRUE(log.hasLine("[LUA ERROR] Gadget_add: argument #2 is 'string'; 'number' expected."));
    // With y missing the whole table is refused, so x is not taken over alone.
    run("g:setPos({x = 1})");
    EXPECT_EQ(g->pos, Point(9, 9));
    // The first argument is fine, but the method is not called unless all of them convert.
    run("g:add(1, 'yes')");
    EXPECT_EQ(g->count, 0);
    run("g:setFriend(5)");
    EXPECT_EQ(g->friendOf, nullptr);
}

TEST_F(BindingTest, ObjectArgumentsOfTheTypeOrDerived) {
    auto* g = Gadget::make(0);
    auto* w = lune::autoreleased(new Widget());
    set("g", g, "Gadget");
    set("w", w, "TestWidget");
    run("g:setFriend(w); f = g:getFriend()");
    EXPECT_EQ(g->friendOf, w);
    // getFriend is declared to return a Gadget, yet the script gets back the value first made for
    // w, with its derived type.
    run("assert(rawequal(f, w) and tolua.type(f) == 'TestWidget')");
    run("w:add(3)");  // the base's methods
    EXPECT_EQ(w->count, 3);
    // nil is passed on as a null pointer and clears the friend, though a line is logged as well.
    run("g:setFriend(nil)");
    EXPECT_EQ(g->friendOf, nullptr);
    EXPECT_TRUE(log.hasLine("Invalid Native Object"));
    // Reached through TestWidget, add is still Gadget's function, so it asks for a Gadget and not
    // for a TestWidget.
    const std::string e = err("TestWidget.add(g, 1)");
    EXPECT_EQ(e.find("error in function 'Gadget_add'."), std::string::npos) << "g is a Gadget: accepted";
}

TEST_F(BindingTest, OneScriptValuePerObjectAndTheFirstTypeIsRecorded) {
    auto* w = lune::autoreleased(new Widget());
    engine->pushObject(w, "Object");
    // The second push finds the existing script value and leaves the recorded type as it was.
    engine->pushObject(w, "TestWidget");
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    EXPECT_EQ(engine->recordedTypeName(w->scriptId()), "Object");
    lua_settop(L, 0);
    EXPECT_EQ(engine->knownObjectCount(), 1u);
}

TEST_F(BindingTest, DestroyedObjectsLeaveEmptyScriptValues) {
    // Created without the pool, so the release below destroys it at once.
    auto* g = new Gadget();
    set("g", g, "Gadget");
    run("registered = registered");
    engine->pushObject(g, "Gadget");
    lua_pushcfunction(L, [](lua_State*) { return 0; });
    engine->setHandler(g, ScriptHandlerKind::Custom, -1);
    lua_settop(L, 0);
    EXPECT_TRUE(engine->hasHandler(g, ScriptHandlerKind::Custom));
    // Read now, because g cannot be used after the release.
    const uint32_t id = g->scriptId();
    g->release();
    EXPECT_EQ(engine->recordedTypeName(id), "");
    EXPECT_EQ(engine->knownObjectCount(), 0u);
    lua_getglobal(L, "g");
    // The Lua global still holds its value, but the pointer inside has been emptied. Using it
    // gives a Lua error instead of a call on freed memory.
    EXPECT_EQ(ScriptEngine::toObject(L, -1), nullptr);
    lua_pop(L, 1);
    const std::string e = err("g:add(1)");
    EXPECT_NE(e.find("invalid 'cobj' in function 'Gadget_add'"), std::string::npos) << e;
    // A new object at a reused address gets a fresh script value.
    auto* again = Gadget::make(1);
    set("h", again, "Gadget");
    run("assert(not rawequal(g, h)); assert(h:half(2) == 1)");
}

TEST_F(BindingTest, CollectedScriptValuesAreForgottenAndMadeAgain) {
    auto* g = Gadget::make(3);
    engine->pushObject(g, "Gadget");
    EXPECT_EQ(engine->liveUserdataCount(), 1u);
    // The stack held the only script reference, so the collector may now take the value. The
    // engine's own record does not keep it alive.
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(engine->liveUserdataCount(), 0u);
    EXPECT_EQ(engine->knownObjectCount(), 1u);  // the object itself is still known by its id
    engine->pushObject(g, "Gadget");
    Object* back = nullptr;
    // The results are 1 for an object of the type, 0 for nil and -1 for anything else. nil also
    // sets the output pointer to null.
    EXPECT_EQ(ScriptEngine::objectOfType(L, 1, "Object", back), 1);
    EXPECT_EQ(back, g);
    lua_pushnumber(L, 5);
    EXPECT_EQ(ScriptEngine::objectOfType(L, 2, "Object", back), -1);
    lua_pushnil(L);
    EXPECT_EQ(ScriptEngine::objectOfType(L, 3, "Object", back), 0);
    EXPECT_EQ(back, nullptr);
    lua_settop(L, 0);
}

TEST_F(BindingTest, HandlersOnePerKindReplacedByTheLatest) {
    auto* g = Gadget::make(0);
    run("function a() return 'a' end; function b() return 'b' end");
    lua_getglobal(L, "a");
    engine->setHandler(g, ScriptHandlerKind::Custom, -1);
    lua_getglobal(L, "b");
    engine->setHandler(g, ScriptHandlerKind::Custom, -1);
    lua_getglobal(L, "a");
    // Another kind has its own place and does not replace the Custom handler.
    engine->setHandler(g, ScriptHandlerKind::ActionComplete, -1);
    lua_settop(L, 0);
    ASSERT_TRUE(engine->pushHandler(g, ScriptHandlerKind::Custom));
    lua_call(L, 0, 1);
    EXPECT_STREQ(lua_tostring(L, -1), "b");
    lua_settop(L, 0);
    // Without a handler nothing is pushed, as the empty stack at the end confirms.
    EXPECT_FALSE(engine->pushHandler(g, ScriptHandlerKind::ActionFrameEvent));
    engine->removeHandler(g, ScriptHandlerKind::Custom);
    EXPECT_FALSE(engine->hasHandler(g, ScriptHandlerKind::Custom));
    EXPECT_TRUE(engine->hasHandler(g, ScriptHandlerKind::ActionComplete));
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(BindingTest, ObjectsOutliveAStateAndJoinTheNextOne) {
    auto* g = new Gadget();
    engine->pushObject(g, "Gadget");
    lua_settop(L, 0);
    ScriptEngine::destroyInstance();
    engine = ScriptEngine::instance();
    L = engine->state();
    // A new state knows nothing of the classes registered in the old one.
    script::registerClass(L, "Gadget", "Object", kGadget);
    // g kept its script id from the first engine, and the new one must accept it and make a fresh
    // value.
    engine->pushObject(g, "Gadget");
    lua_setglobal(L, "g");
    EXPECT_EQ(engine->knownObjectCount(), 1u);
    run("g:add(2)");
    EXPECT_EQ(g->count, 2);
    g->release();
    EXPECT_EQ(engine->knownObjectCount(), 0u);
}

}  // namespace
}  // namespace lune::test

namespace lune::test {
namespace {

// Global functions as table entries: what each argument form reads and logs.
int g_last = 0;
std::string g_text;
std::string echo(const std::string& s) { return s; }
int sum(int a, int b) { return a + b; }
void keep(script::Quiet<int> n) { g_last = n.value; }
void show(script::Lenient<std::string> s, script::Lenient<bool> on) { g_text = s.value + (on.value ? "+" : "-"); }
int countOf(script::Native<Gadget> g) { return g.value->count; }
std::optional<std::string> maybe(bool give) {
    if (!give) return std::nullopt;
    return std::string("yes");
}
int scaled(int v, int by) { return v * by; }
void pair(const std::string& a, const std::string& b) { g_text = a + b; }

const Binding kFunctions[] = {
    LUNE_FUNCTION("echo", &echo),
    LUNE_FUNCTION("sum", &sum),
    LUNE_FUNCTION("keep", &keep),
    LUNE_FUNCTION("show", &show),
    LUNE_FUNCTION("countOf", &countOf),
    LUNE_FUNCTION("maybe", &maybe),
    LUNE_FUNCTION("scaled", &scaled, 10),
    LUNE_COUNTED_FUNCTION("pair", "setPair", &pair),
};

class FunctionEntryTest : public BindingTest {
protected:
    void SetUp() override {
        BindingTest::SetUp();
        script::registerFunctions(L, kFunctions);
        g_last = 0;
        g_text.clear();
    }
    std::string value(const std::string& expr) {
        luaL_dostring(L, ("return tostring(" + expr + ")").c_str());
        std::string s = lua_tostring(L, -1) ? lua_tostring(L, -1) : "<none>";
        lua_settop(L, 0);
        return s;
    }
};

TEST_F(FunctionEntryTest, ArgumentsAreReadCheckedAndLoggedInOnePlace) {
    const struct {
        const char* call;
        const char* result;  // tostring of the first result, "0 results" for none
        const char* line;    // the one log line, or "" for none
    } cases[] = {
        {"echo('a')", "a", ""},
        {"echo(1, 'last')", "last", ""},  // one argument: the last one given
        {"echo({})", "0 results", "[LUA ERROR] echo - arg0 is must to be string"},
        {"echo()", "0 results", "[LUA ERROR] echo - arg0 is must to be string"},
        {"sum(2, '3')", "5", ""},
        {"sum(2, 'x')", "0 results", "[LUA ERROR] sum - arg0 is must to be int"},
        {"sum(2)", "0 results", "[LUA ERROR] sum - arg0 is must to be int"},
        {"scaled(2)", "20", ""},  // a left-out argument takes its default
        {"scaled(2, 3)", "6", ""},
        {"maybe(true)", "yes", ""},
        {"maybe(false)", "nil", ""},
        {"countOf(nil)", "0 results", "Invalid Native Object"},
        {"countOf(5)", "0 results", "Invalid Native Object"},
        {"pair('a')", "0 results", "setPair has wrong number of arguments: 1, was expecting 2 \n"},
        {"pair('a', 'b', 'c')", "0 results", "setPair has wrong number of arguments: 3, was expecting 2 \n"},
    };
    for (const auto& c : cases) {
        log.clear();
        luaL_dostring(L, (std::string("return select('#', ") + c.call + "), " + c.call).c_str());
        const int n = static_cast<int>(lua_tonumber(L, 1));
        std::string got = n == 0 ? "0 results" : (lua_isnil(L, 2) ? "nil" : luaL_checkstring(L, 2));
        lua_settop(L, 0);
        EXPECT_EQ(got, c.result) << c.call;
        if (*c.line) {
            EXPECT_TRUE(log.hasLine(c.line)) << c.call;
        } else {
            EXPECT_TRUE(log.lines().empty()) << c.call << ": " << (log.lines().empty() ? "" : log.lines()[0]);
        }
    }
}

TEST_F(FunctionEntryTest, LenientQuietAndObjectArguments) {
    run("keep(4); keep('x'); keep()");
    EXPECT_EQ(g_last, 4) << "a quiet argument of another kind leaves the call out";
    EXPECT_TRUE(log.lines().empty());
    run("show('a', true)");
    EXPECT_EQ(g_text, "a+");
    run("show(12, 1)");
    EXPECT_EQ(g_text, "-") << "a lenient text takes only a string, a lenient flag only a boolean";
    EXPECT_TRUE(log.lines().empty());
    // An object handed out as the base type is still found by its class.
    auto* g = Gadget::make(9);
    set("g", g, "Object");
    EXPECT_EQ(value("countOf(g)"), "9");
    run("pair('x', 'y')");
    EXPECT_EQ(g_text, "xy");
}

}  // namespace
}  // namespace lune::test
