// The tutorial under test: the shipped content (scripts, packed tables, generated art) with the
// shipped guide script, whose steps a test may replace by its own, and touches as a finger gives them.
#pragma once

#include <string>

#include "tests/Classes/battle/ContentFixture.h"

#include "Classes/app/LayerManage.h"
#include "Classes/battle/FightLayer.h"
#include "Classes/battle/FightManage.h"
#include "Classes/guide/GuideData.h"
#include "Classes/guide/UI_Guide.h"
#include "Classes/guide/UI_talkInfo.h"
#include "Classes/script/LuaManage.h"
#include "engine/input/TouchDispatcher.h"

namespace lune::test {

class GuideFixture : public ContentFixture {
protected:
    void TearDown() override {
        TouchDispatcher::instance().touchCancelled();
        ContentFixture::TearDown();
    }

    void lua(const std::string& chunk) {
        lua_State* L = LuaManage::sharedHD(false)->state();
        ASSERT_EQ(luaL_dostring(L, chunk.c_str()), 0) << lua_tostring(L, -1);
    }
    int luaInt(const std::string& expression) {
        lua_State* L = LuaManage::sharedHD(false)->state();
        if (luaL_dostring(L, ("return " + expression).c_str()) != 0) return -1000;
        const int v = static_cast<int>(lua_tonumber(L, -1));
        lua_pop(L, 1);
        return v;
    }
    std::string luaText(const std::string& expression) {
        lua_State* L = LuaManage::sharedHD(false)->state();
        if (luaL_dostring(L, ("return tostring(" + expression + ")").c_str()) != 0) return "<error>";
        std::string v = lua_tostring(L, -1);
        lua_pop(L, 1);
        return v;
    }
    // The tutorial begun afresh with these steps (a Lua list of step tables).
    void setSteps(const std::string& steps) {
        lua("local g = require('luaScript/data/guide'); if g.kept then object_release(g.kept.obj) end; g.kept = nil; "
            "g.steps = " + steps + "; g.done = false; g.index = 1; g.begun = true; Store_setString('guide_done', '')");
    }
    // The shipped tutorial begun afresh.
    void shippedTutorial() {
        lua("local g = require('luaScript/data/guide'); local t = require('luaScript/data/tables').get('GuideDataModel'); "
            "if g.kept then object_release(g.kept.obj) end; g.kept = nil; g.steps = t.steps; g.done = false; g.index = 1; "
            "Store_setString('guide_done', '')");
    }
    int guideIndex() { return luaInt("require('luaScript/data/guide').index"); }
    bool guideDone() { return luaText("require('luaScript/data/guide').done") == "true"; }

    static void tap(Point p) {
        TouchDispatcher::instance().touchBegan(p);
        TouchDispatcher::instance().touchEnded(p);
    }
    static UI_Guide* shownGuide() {
        UI_Guide* g = UI_Guide::getInstance(false);
        return g && g->parent() ? g : nullptr;
    }
    static LayerBase* layer(const char* name) { return LayerManage::getInstance(true)->getLayerByName(name); }
};

}  // namespace lune::test
