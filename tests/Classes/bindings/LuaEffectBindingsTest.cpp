// Role and effect sprites as scripts see them: defaults of the bindings, the action-callback
// registrations with their errors, and the effect native functions.
#include <gtest/gtest.h>

#include "Classes/effects/EffBase.h"
#include "Classes/effects/EffUtil.h"
#include "tests/Classes/effects/EffectsFixture.h"
#include "Classes/bindings/LuaEffectBindings.h"
#include "Classes/effects/SpriteBase.h"
#include "engine/script/ScriptEngine.h"

namespace lune::test {
namespace {

class LuaEffectBindingsTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        writeSheet("role/r1", swfSequence("r1_attack", 4));
        setRoleRecord("r1", "res_type", "1");
        ScriptEngine::instance()->pushObject(scene, "Node");
        lua_setglobal(L, "scene");
    }
};

TEST_F(LuaEffectBindingsTest, RoleSpriteWithDefaultArguments) {
    run(R"(
        role = SpriteBase:create()
        scene:addChild(role)
        role:setRoleName("r1")
        role:gotoAndStop("attack")
        kind, total, label, frame = role:getAnimaType(), role:getTotalFrame(), role:getCurrentLabel(), role:getCurrentFrame()
    )");
    EXPECT_EQ(globalNumber("kind"), 1);
    EXPECT_EQ(globalNumber("total"), 4);
    EXPECT_EQ(globalString("label"), "attack");
    EXPECT_EQ(globalNumber("frame"), 1);
    stepFrames(5);
    // stopWithFrame without an argument holds the current frame.
    run("role:stopWithFrame(); held = role:getCurrentFrame()");
    const double held = globalNumber("held");
    stepFrames(10);
    run("after = role:getCurrentFrame()");
    EXPECT_EQ(globalNumber("after"), held);
    run("role:setIntValueDic('x', 2, true); role:setIntValueDic('x', 3, false); x = role:getIntValueDic('x')");
    EXPECT_EQ(globalNumber("x"), 5);
    run("rect = role:getContentRect(); w = rect.width");
    EXPECT_EQ(globalNumber("w"), 8);
    run("anim = role:getAnimaByLabel('attack'); animType = tolua.type(anim)");
    EXPECT_EQ(globalString("animType"), "IntervalAction");
}

TEST_F(LuaEffectBindingsTest, ActionCallbacksReachTheScripts) {
    run(R"(
        calls = {}
        role = SpriteBase:create()
        scene:addChild(role)
        role:setRoleName("r1")
        registerActionFrameEventScriptHandler(role, function(label, frame, total)
            calls[#calls + 1] = "f" .. label .. frame .. "/" .. total
        end)
        registerActionCompleteScriptHandler(role, function(label, frame, total)
            calls[#calls + 1] = "c" .. label .. frame .. "/" .. total
        end)
        role:gotoAndStop("attack", 1, false)
    )");
    stepFrames(15);
    run("text = table.concat(calls, ' ')");
    EXPECT_EQ(globalString("text"), "fattack1/4 fattack1/4 fattack2/4 fattack3/4 fattack4/4 cattack4/4");
    run("flag = role:getIntValueDic('luaTartgetComplete')");
    EXPECT_EQ(globalNumber("flag"), 1);

    // Script errors carry the chunk position in front of the text.
    auto endsWith = [](const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    };
    EXPECT_TRUE(endsWith(runError("registerActionCompleteScriptHandler(role, function() end)"),
                         ": haveed registerActionCompleteScriptHandler \n"));
    EXPECT_TRUE(endsWith(runError("registerActionFrameEventScriptHandler(role, function() end)"),
                         ": haveed registerActionFrameEventScriptHandler \n"));
    for (const char* call : {"registerActionCompleteScriptHandler(scene, function() end)",
                             "registerActionCompleteScriptHandler(role)",
                             "registerActionFrameEventScriptHandler(role, 3)"}) {
        const std::string err = runError(call);
        EXPECT_NE(err.find("error in function 'LuaRegisterFunc - registerScriptHandler'."), std::string::npos) << err;
    }
}

TEST_F(LuaEffectBindingsTest, TheSpriteReleasesItsWrappersWhenItGoes) {
    const std::size_t before = Object::liveCount();
    run(R"(
        role = SpriteBase:create()
        role:setRoleName("r1")
        registerActionCompleteScriptHandler(role, function() end)
        registerActionFrameEventScriptHandler(role, function() end)
    )");
    EXPECT_GT(Object::liveCount(), before);
    endFrame();
    EXPECT_EQ(Object::liveCount(), before);
    // The script value of the destroyed sprite is refused as self.
    const std::string err = runError("registerActionCompleteScriptHandler(role, function() end)");
    EXPECT_NE(err.find("invalid 'self' in function 'LuaRegisterFunc - registerScriptHandler'\n"), std::string::npos)
        << err;
}

// A native target that replaces a script's callback afterwards is not released by the sprite.
TEST_F(LuaEffectBindingsTest, ReplacedScriptCallbackLeavesTheNewTargetAlone) {
    Ref<ActionRecorder> rec(ActionRecorder::create());
    {
        Ref<SpriteBase> s(SpriteBase::create());
        ScriptEngine::instance()->pushObject(s.get(), "SpriteBase");
        lua_setglobal(L, "role");
        run("registerActionCompleteScriptHandler(role, function() end); role = nil");
        s->setMyCompleteEventCallFunc(rec.get(), &ActionRecorder::onComplete);
        EXPECT_EQ(s->getIntValueDic("luaTartgetComplete"), 1);
        endFrame();
    }
    endFrame();
    EXPECT_EQ(rec->refCount(), 1u);
}

TEST_F(LuaEffectBindingsTest, ScriptErrorsInACallbackGoToTheTraceback) {
    run(R"(
        traced = ""
        function __G__TRACKBACK__(msg) traced = msg end
        role = SpriteBase:create()
        scene:addChild(role)
        role:setRoleName("r1")
        registerActionCompleteScriptHandler(role, function() error("boom") end)
        role:gotoAndStop("attack", 4, false)
    )");
    stepFrames(15);
    EXPECT_NE(globalString("traced").find("boom"), std::string::npos);
}

TEST_F(LuaEffectBindingsTest, EffectWithNamePositionAndParentOnlyPlaysOnceAndGoes) {
    writeSheet("effect/swf_eff_bianshen", swfSequence("swf_eff_bianshen", 3));
    run(R"(
        eff = EffBase:creatEffView("swf_eff_bianshen", scene, {x = 10, y = 20})
        scale, last, n = eff:getScale(), eff:getMyLastTime(), scene:getChildrenCount()
    )");
    EXPECT_EQ(globalNumber("scale"), 2);  // a "swf_" name at the default scale 1
    EXPECT_NEAR(globalNumber("last"), 0.25, 1e-6);
    EXPECT_EQ(globalNumber("n"), 1);
    stepFrames(9);
    run("n = scene:getChildrenCount()");
    EXPECT_EQ(globalNumber("n"), 0);
    run("a = EffBase:createAnimFormSwf('swf_eff_bianshen', 0.1)");
    EXPECT_EQ(globalType("a"), "userdata");
}

TEST_F(LuaEffectBindingsTest, GreyAndColourMatrixFunctions) {
    Sprite* s = Sprite::createWithTexture(Texture::create(Image(2, 2, 0xffffffffu)));
    ScriptEngine::instance()->pushObject(s, "Sprite");
    lua_setglobal(L, "pic");
    run("setGray(pic)");
    EXPECT_EQ(s->program(), ProgramCache::instance().programForKey("gary_sprite"));
    EXPECT_EQ(EffUtil::grayNodes().size(), 1u);
    run("setGray(pic, false)");
    EXPECT_EQ(s->program(), ProgramCache::instance().positionTextureColor());
    const std::string m = "1,0,0,0,0,0,1,0,0,0,0,0,1,0,0,0,0,0,1,0";
    run("EffUtil_setColorMatrixFilterView(pic, 'm', '" + m + "')");
    EXPECT_EQ(s->program(), ProgramCache::instance().programForKey(m));
    run("EffUtil_setColorMatrixFilterView(pic, 'm', '" + m + "', false)");
    EXPECT_EQ(s->program(), ProgramCache::instance().positionTextureColor());
    run("setGray(nil)");
    EXPECT_TRUE(log.hasLine("Invalid Native Object"));
}

TEST_F(LuaEffectBindingsTest, FlashAndShakeTypes) {
    run(R"(
        f = EffFlash:create(1, 2, {r = 255, g = 0, b = 0})
        c = f:clone()
        ft, ct = tolua.type(f), tolua.type(c)
        s = EffShake:create(0.5, 3)
        s2 = EffShake:createWithStrength(0.5, 3, 4)
        st = tolua.type(s2)
        hasNew = EffFlash.new == nil
    )");
    EXPECT_EQ(globalString("ft"), "EffFlash");
    EXPECT_EQ(globalString("ct"), "EffFlash");
    EXPECT_EQ(globalString("st"), "EffShake");
    lua_getglobal(L, "hasNew");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    // Wrong argument counts are logged with the method's name.
    run("SpriteBase:create():gotoAndStop()");
    EXPECT_TRUE(log.contains("gotoAndStop has wrong number of arguments: 0, was expecting 1"));
}

}  // namespace
}  // namespace lune::test
