// The game's own widgets through the scripts, in the game's host with the shipped scripts: what a
// script builds with them is what the widgets show, defaults included.
#include "tests/Classes/battle/ContentFixture.h"

#include "Classes/widgets/CustomScrollView.h"
#include "Classes/widgets/HTMLLabelTTF.h"
#include "Classes/widgets/MyRect.h"
#include "Classes/widgets/StarShow.h"
#include "Classes/widgets/UILuaButton.h"
#include "Classes/bindings/LuaClassBindings.h"
#include "engine/scene/Menu.h"
#include "engine/script/ScriptEngine.h"

namespace lune::test {
namespace {

class LuaWidgetBindingsTest : public ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        L = LuaManage::sharedHD(false)->state();
    }
    void lua(const std::string& chunk) { ASSERT_EQ(luaL_dostring(L, chunk.c_str()), 0) << lua_tostring(L, -1); }
    template <class T>
    T* global(const char* name) {
        lua_getglobal(L, name);
        auto* obj = dynamic_cast<T*>(ScriptEngine::toObject(L, -1));
        lua_pop(L, 1);
        return obj;
    }
    double number(const std::string& expr) {
        luaL_dostring(L, ("return " + expr).c_str());
        const double d = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return d;
    }
    std::string text(const std::string& expr) {
        luaL_dostring(L, ("return tostring(" + expr + ")").c_str());
        std::string s = lua_tostring(L, -1) ? lua_tostring(L, -1) : "<none>";
        lua_pop(L, 1);
        return s;
    }
    lua_State* L = nullptr;
};

// The script's left-out flags are the script surface's (empty stars shown, whole stars only), not
// the native defaults; given ones pass through.
TEST_F(LuaWidgetBindingsTest, StarRowsTakeTheScriptDefaults) {
    lua("short = StarShow:creatStarShow('star', 100, 5, 2); short:updataShow(50)\n"
        "full = StarShow:creatStarShow('star', 100, 5, 2, false, false, false); full:updataShow(50)\n"
        "size = short:getMyPerSize()");
    StarShow* shortRow = global<StarShow>("short");
    StarShow* fullRow = global<StarShow>("full");
    ASSERT_NE(shortRow, nullptr);
    ASSERT_NE(fullRow, nullptr);
    EXPECT_NE(shortRow->emptyStar(1), nullptr);
    EXPECT_EQ(fullRow->emptyStar(1), nullptr);
    EXPECT_NE(shortRow->star(2), nullptr);
    EXPECT_EQ(shortRow->star(3), nullptr) << "whole stars only: two of them for 50 of 100";
    EXPECT_NE(fullRow->star(3), nullptr);
    EXPECT_EQ(number("size.width"), shortRow->starSize().width);
    lua("short:setLayoutType(1)");
    EXPECT_EQ(shortRow->layoutType(), StarShow::kLeft);
}

TEST_F(LuaWidgetBindingsTest, RichLabelsFromEitherCreate) {
    lua("a = HTMLLabelTTF:create('hello', 'font/DFPHaiBaoW12.ttf', 20, {r = 255, g = 0, b = 0})\n"
        "b = HTMLLabelTTF:create('plain', 'font/DFPHaiBaoW12.ttf', 18)\n"
        "c = HTMLLabelTTF:create()\n"
        "c:setString('later'); c:setFontSize(30); c:setLimitSize({width = 200, height = 0})");
    HTMLLabelTTF* a = global<HTMLLabelTTF>("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getString(), "hello");
    EXPECT_EQ(a->getFontSize(), 20);
    EXPECT_EQ(number("a:getFontColor().r"), 255);
    EXPECT_EQ(number("a:getFontColor().g"), 0);
    EXPECT_EQ(text("b:getString()"), "plain");
    EXPECT_EQ(number("b:getFontColor().g"), 255) << "white when no colour is given";
    EXPECT_EQ(text("c:getString()"), "later");
    EXPECT_EQ(number("c:getFontSize()"), 30);
    EXPECT_EQ(number("c:getLimitSize().width"), 200);
    EXPECT_EQ(number("a:getContentSize().width"), a->getContentSize().width);
}

TEST_F(LuaWidgetBindingsTest, ScrollViewsMoveTheirContentAndKeepTheirChildren) {
    lua("v = object_retain(CustomScrollView:create())\n"
        "v:setViewSize({width = 100, height = 100}); v:setDirection(1)\n"
        "v:setContentSize({width = 100, height = 400})\n"
        "v:addChild(Node:create()); v:addChild(Node:create())\n"
        "v:setContentOffset({x = 0, y = -50})\n"
        "v:setTouchRect({x = 1, y = 2, width = 3, height = 4}); v:setPriority(7); v:setTocuhEnableDispatch(true)");
    CustomScrollView* v = global<CustomScrollView>("v");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->direction(), ScrollDirection::Vertical);
    EXPECT_EQ(v->scrollContentSize().height, 400);
    EXPECT_EQ(number("v:getContentOffset().y"), -50);
    EXPECT_EQ(number("v:getChildrenCount()"), 2);
    EXPECT_EQ(number("v:getChildren():count()"), 2);
    EXPECT_EQ(text("tolua.type(v:getContainer())"), "UIPanel");
    EXPECT_EQ(number("v:getTouchRect().height"), 4);
    EXPECT_EQ(number("v:getPriority()"), 7);
    EXPECT_TRUE(v->isTocuhEnableDispatch());
    // The move in a given time, on screen: under way halfway, there at the end.
    lua("addNode(getLayerByName('ui_layer'), v); v:setContentOffsetInDuration({x = 0, y = -150}, 0.5)");
    stepFrames(6);
    const double halfway = number("v:getContentOffset().y");
    EXPECT_LT(halfway, -50);
    EXPECT_GT(halfway, -150);
    stepFrames(15);
    EXPECT_EQ(number("v:getContentOffset().y"), -150);
    // The children are the scrolled container's: removing one through the view takes it there.
    lua("v:removeChild(Array_objectAtIndex(v:getChildren(), 0))");
    EXPECT_EQ(v->container()->children().size(), 1u);
    lua("v:removeFromParent(); object_release(v)");
}

// With a delegate, a scroll reaches the script's handler with the view; without one, or after the
// handler is taken off, nothing is called.
TEST_F(LuaWidgetBindingsTest, ScrollNoticesReachTheScriptsHandler) {
    lua("calls = 0; seen = nil\n"
        "v = object_retain(CustomScrollView:create())\n"
        "v:setViewSize({width = 100, height = 100}); v:setDirection(1)\n"
        "v:setContentSize({width = 100, height = 400})\n"
        "v:registerScriptHandler(function(view) calls = calls + 1; seen = view end, 0)\n"
        "v:setContentOffset({x = 0, y = -10})");
    EXPECT_EQ(number("calls"), 0) << "no delegate yet";
    lua("v:setDelegate(); v:setContentOffset({x = 0, y = -20}); v:setContentOffset({x = 0, y = -20})");
    EXPECT_EQ(number("calls"), 1) << "one notice per move; the same offset again moves nothing";
    EXPECT_EQ(text("rawequal(seen, v)"), "true");
    lua("v:unregisterScriptHandler(0); v:setContentOffset({x = 0, y = -30})");
    EXPECT_EQ(number("calls"), 1);
    lua("v:registerScriptHandler(function() calls = calls + 10 end, 1); v:setContentOffset({x = 0, y = -40})");
    EXPECT_EQ(number("calls"), 1) << "a zoom handler hears no scroll";
    lua("object_release(v)");
}

TEST_F(LuaWidgetBindingsTest, ButtonMenusTakeTheMenuItemsOfAnArray) {
    auto* item = MenuItem::create([](MenuItem*) {});
    auto* items = Array::create();
    items->add(item);
    items->add(LuaArray::create());  // not a menu item: skipped
    ScriptEngine::instance()->pushObject(items, "Array");
    lua_setglobal(L, "items");
    lua("b = UILuaButton:create(); ok = b:initWithArray(items); r = MyRect:new()");
    UILuaButton* b = global<UILuaButton>("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(text("ok"), "true");
    ASSERT_EQ(b->children().size(), 1u);
    EXPECT_EQ(b->children()[0], item);
    MyRect* r = global<MyRect>("r");
    ASSERT_NE(r, nullptr);
    r->setRect(Rect(1, 2, 3, 4));
    EXPECT_EQ(number("r:getMyRect().x + r:getMyRect().height"), 5);
}

}  // namespace
}  // namespace lune::test
