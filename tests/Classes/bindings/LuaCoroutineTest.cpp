// Native functions called from a coroutine work on the coroutine's own stack: their results, the
// script callbacks they make and the objects they hand out land where the calling script is, and the
// main state's stack is left as it was.
#include "tests/Classes/script/ScriptHostFixture.h"

namespace lune::test {
namespace {

class LuaCoroutineTest : public ScriptHostFixture {};

TEST_F(LuaCoroutineTest, ANativeFunctionThatCallsBackWorksInsideACoroutine) {
    // Values the main state holds while the script runs; a native call from the coroutine that used
    // the main stack would wipe them.
    lua_pushstring(L, "kept below");
    lua_pushnumber(L, 7);
    run(R"(
seen = {}
-- dispatch calls back into the scripts through respondEvent; the callback itself calls natives.
function respondEvent(name, t)
  seen[#seen + 1] = name .. ':' .. (t and t.n or '-')
  made = LuaArray:create()
  made:addObject(LuaDictionary:create())
end
co = coroutine.create(function(x)
  local a = LuaArray:create()
  dispatch('first', { n = 1 })
  local inner = made:count()
  local y = coroutine.yield(x + 1, tolua.type(a), getResNameByName('ui/a.png'))
  dispatch('second')
  return y * 2, inner, a:count(), TabletoJson({ k = 'v' }) ~= nil
end)
ok1, v1, ty, name = coroutine.resume(co, 10)
ok2, w1, w2, w3, w4 = coroutine.resume(co, 21)
order = table.concat(seen, ' ')
)");
    EXPECT_EQ(globalString("ok1"), "<boolean>");
    EXPECT_EQ(globalNumber("v1"), 11);
    EXPECT_EQ(globalString("ty"), "LuaArray");
    EXPECT_EQ(globalString("name"), "ui/a.png");
    run("assert(ok1 == true and ok2 == true, tostring(w1))");
    EXPECT_EQ(globalNumber("w1"), 42);
    EXPECT_EQ(globalNumber("w2"), 1);
    EXPECT_EQ(globalNumber("w3"), 0);
    run("assert(w4 == true)");
    EXPECT_EQ(globalString("order"), "first:1 second:-");
    ASSERT_EQ(lua_gettop(L), 2);
    EXPECT_STREQ(lua_tostring(L, 1), "kept below");
    EXPECT_EQ(lua_tonumber(L, 2), 7);
    lua_settop(L, 0);
}

// A method error raised inside a coroutine stays the coroutine's: resume reports it, and the next
// native call from the main state works on the main state again.
TEST_F(LuaCoroutineTest, AnErrorInsideACoroutineLeavesTheMainStateWhole) {
    run(R"(
dead = LuaArray:new()
)");
    endFrame();
    run(R"(
co = coroutine.create(function() return dead:count() end)
ok, err = coroutine.resume(co)
after = LuaArray:create():count()
)");
    run("assert(ok == false)");
    EXPECT_NE(globalString("err").find("invalid 'cobj' in function 'LuaArray_count'"), std::string::npos);
    EXPECT_EQ(globalNumber("after"), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    // The error unwound through the native call: calls made from native code now go to the main state.
    EXPECT_EQ(ScriptEngine::instance()->state(), ScriptEngine::instance()->mainState());
    run("function answer() return 5 end");
    int five = 0;
    EXPECT_TRUE(host->cppCallLuaFun("answer", "%:%d", &five));
    EXPECT_EQ(five, 5);
}

}  // namespace
}  // namespace lune::test
