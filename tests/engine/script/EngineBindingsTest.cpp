/*
 * Runs Lua scripts against the engine's own classes to check that nodes, layers, sprites and
 * widgets can be built, queried and changed from a script. The scripts check themselves with
 * assert, so an empty error text means that every step held. Wrong use is tested in two forms: an
 * object of the wrong type raises a Lua error, while a null child or a wrong number of arguments
 * is only logged.
 */
#include <gtest/gtest.h>

#include "engine/core/AutoreleasePool.h"
#include "engine/script/EngineBindings.h"
#include "engine/script/ScriptEngine.h"
#include "tests/support/LogCapture.h"

namespace lune::test {
namespace {

class EngineBindingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptEngine::destroyInstance();
        // Nothing is registered here; the scripts use Node, Sprite and the widgets straight from
        // the new state.
        L = ScriptEngine::instance()->state();
    }
    void TearDown() override {
        lua_settop(L, 0);
        ScriptEngine::destroyInstance();
        AutoreleasePool::current().drain();
    }
    // Gives the message of a failed load or call, or an empty string, and clears the stack for the
    // next chunk.
    std::string err(const std::string& code) {
        std::string e;
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) e = lua_tostring(L, -1);
        lua_settop(L, 0);
        return e;
    }
    LogCapture log;
    lua_State* L = nullptr;
};

TEST_F(EngineBindingsTest, ScriptsBuildAndQueryNodeTrees) {
    // The third addChild argument is the tag, here 42. rawequal asks for the very same script
    // value, not just one for the same object. Removing c leaves two of the three children before
    // the rest are cleared.
    ASSERT_EQ(err(R"(
        root = Node:create()
        local a, b, c = Node:create(), Layer:create(), Sprite:create()
        root:addChild(a)
        root:addChild(b, 5)
        root:addChild(c, -1, 42)
        assert(root:getChildrenCount() == 3)
        assert(rawequal(root:getChildByTag(42), c) and tolua.type(c) == 'Sprite')
        assert(rawequal(b:getParent(), root) and b:getZOrder() == 5)
        a:setName('first'); assert(rawequal(root:getChildByName('first'), a))
        a:setPosition(10, 20); local p = a:getPosition(); assert(p.x == 10 and p.y == 20)
        a:setAnchorPoint({x = 0.5, y = 1}); assert(a:getAnchorPoint().y == 1)
        a:setContentSize({width = 30, height = 40}); assert(a:getContentSize().height == 40)
        a:setScale(2); a:setRotation(90); a:setOpacity(128); a:setVisible(false)
        assert(a:getScale() == 2 and a:getRotation() == 90 and a:getOpacity() == 128 and not a:isVisible())
        a:setColor({r = 1, g = 2, b = 3}); assert(a:getColor().b == 3)
        c:setFlipX(true); assert(c:isFlipX() and not c:isFlipY())
        c:removeFromParent()
        assert(root:getChildrenCount() == 2)
        root:removeAllChildren()
        assert(root:getChildrenCount() == 0)
    )"), "");
}

TEST_F(EngineBindingsTest, LayerAndSceneAnswerNodeMethodsOnly) {
    EXPECT_EQ(err("l = Layer:create(); l:setTag(3); assert(l:getTag() == 3)"), "");
    // A Layer is a node but no Sprite, so the check of the object itself fails and the chunk stops
    // with an error.
    const std::string e = err("Sprite.getPictureName(Layer:create())");
    EXPECT_NE(e.find("error in function 'Sprite_getPictureName'."), std::string::npos) << e;
    // n is a global on purpose: the next chunk uses it again.
    EXPECT_EQ(err("n = Node:create(); n:addChild(nil)"), "");
    EXPECT_TRUE(log.hasLine("Invalid Native Object"));
    // The count leaves out the object before the colon, so this call has 0 arguments. The call is
    // dropped with a log line and the script goes on.
    EXPECT_EQ(err("n:addChild()"), "");
    EXPECT_TRUE(log.hasLine("addChild has wrong number of arguments: 0, was expecting 1 \n"));
    EXPECT_EQ(err("Sprite:create(1, 2)"), "");
    EXPECT_TRUE(log.hasLine("create has wrong number of arguments: 2, was expecting 0\n "));
}

TEST_F(EngineBindingsTest, WidgetsForScripts) {
    // The copy must be a different panel that has its own child named 'ok', so cloning has to take
    // the children along.
    ASSERT_EQ(err(R"(
        local panel = UIPanel:create()
        local button = UIButton:create()
        button:setName('ok')
        panel:addChild(button)
        assert(tolua.type(panel) == 'UIPanel')
        assert(rawequal(panel:findWidgetByName('ok'), button))
        button:setTouchEnabled(true); assert(button:isTouchEnabled())
        button:setEnabled(false); assert(not button:isEnabled())
        local copy = panel:clone()
        assert(copy ~= panel and copy:findWidgetByName('ok') ~= nil)
        assert(UIListView:create() ~= nil and UIScrollView:create() ~= nil and UILabel:create() ~= nil)
        assert(tolua.type(UILayer:create()) == 'UILayer')
    )"), "");
    // A plain Node is no UIWidget, so the call is refused with an error naming the function.
    const std::string e = err("UIWidget.setEnabled(Node:create(), true)");
    EXPECT_NE(e.find("error in function 'UIWidget_setEnabled'."), std::string::npos) << e;
}

}  // namespace
}  // namespace lune::test
