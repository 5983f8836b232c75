#include <gtest/gtest.h>

#include <string>

#include "Classes/combat/BuffControl.h"
#include "Classes/combat/Fight_skill.h"
#include "Classes/combat/SkillData.h"
#include "Classes/models/BuffModel.h"
#include "Classes/models/RoleModel.h"
#include "Classes/script/LuaUtil.h"
#include "engine/script/Binding.h"
#include "tests/Classes/script/ScriptHostFixture.h"

namespace {

struct LuaSkillBindings : lune::test::ScriptHostFixture {
    void setGlobal(const char* name, lune::Object* obj, const char* type) {
        LuaUtil::analyticalPushObject(L, obj, type);
        lua_setglobal(L, name);
    }
    SkillData* globalSkill(const char* name) {
        lua_getglobal(L, name);
        lune::Object* obj = nullptr;
        lune::script::Value<lune::Object*>::check(L, -1, obj);
        lua_pop(L, 1);
        return dynamic_cast<SkillData*>(obj);
    }
};

}  // namespace

TEST_F(LuaSkillBindings, FlaggedSettersAddWhenTheFlagIsLeftOut) {
    run("s = SkillData:new()\n"
        "s:setSkillCD(3); s:setSkillCD(2); cd = s:getSkillCD()\n"
        "s:setCurrentCD(7, true); s:setCurrentCD(-2); cur = s:getCurrentCD()\n"
        "s:setSkillLevel(4, true); s:setSkillRandom(30); s:setBuffRandom(5); s:setAffectRound(-2, true)\n"
        "s:setSkillType(3); s:setTagetNum(2); s:setSkillID('sk_7'); s:setSkillName('Blaze')\n"
        "s:addTypeDicPushBack(1); s:addTypeDicPushBack(14); s:setAddValue(14, -30); s:setAddValuePercent(1, 12.5)\n"
        "s:tiaojianArrPushBack(1); s:tiaojianTypePushBack(1); s:tiaojianValueTypePushBack(2); s:tiaojianValuePushBack(30)\n"
        "summary = table.concat({cd, cur, s:getSkillLevel(), s:getSkillRandom(), s:getBuffRandom(), s:getAffectRound(),\n"
        "  s:getSkillType(), s:getTagetNum(), s:getSkillID(), s:getSkillName(), s:getProCont(), s:getProTypeByIndex(1),\n"
        "  s:getAddValue(14), s:getAddValuePercent(1), s:getTiaojianArrConst(), s:getTiaojianValueByIndex(0),\n"
        "  tostring(s:getIsActively()), tostring(s:getCdIng())}, ' ')\n");
    EXPECT_EQ(globalString("summary"), "5 5 4 30 5 -2 3 2 sk_7 Blaze 2 14 -30 12.5 1 30 true false");
}

TEST_F(LuaSkillBindings, WrongCountsAndKindsChangeNothing) {
    run("s = SkillData:new(); s:setSkillCD(4, true)\n"
        "s:setSkillCD()\n"
        "s:setSkillType()\n"
        "SkillData:getNowInFightNums(1)\n"
        "cd = s:getSkillCD()\n");
    EXPECT_EQ(globalNumber("cd"), 4);
    EXPECT_TRUE(log.hasLine("setSkillCD has wrong number of arguments: 0, was expecting 1 \n"));
    EXPECT_TRUE(log.hasLine("setSkillType has wrong number of arguments: 0, was expecting 1 \n"));
    EXPECT_TRUE(log.hasLine("getNowInFightNums has wrong number of arguments: 1, was expecting 0\n "));
}

TEST_F(LuaSkillBindings, TargetTextFromScripts) {
    run("s = SkillData:new(); object_retain(s)\n"
        "Fight_skill_initSkillTargetByStr(s, '12,3')\n"
        "Fight_skill_initSkillTargetByStr(s, {})\n"
        "Fight_skill_initSkillTargetByStr(s)\n"
        "Fight_skill_initSkillTargetByStr(5, '1')\n");
    SkillData* s = globalSkill("s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->targetMap(), (SkillData::TargetMap{{1, "havesome"}, {300, "3"}}));
    EXPECT_TRUE(log.hasLine("[LUA ERROR] Fight_skill_initSkillTargetByStr - arg0 is must to be string"));
    EXPECT_TRUE(log.hasLine("Fight_skill_initSkillTargetByStr has wrong number of arguments: 1, was expecting 2 \n"));
    EXPECT_TRUE(log.hasLine("Invalid Native Object"));
    run("object_release(s)");
}

// A missing or wrong object is logged once, whatever it is.
TEST_F(LuaSkillBindings, AMissingSkillIsLoggedOnce) {
    for (const char* call : {"Fight_skill_initSkillTargetByStr(nil, '1')", "Fight_skill_initSkillTargetByStr(5, '1')",
                             "Fight_skill_initSkillTargetByStr(LuaArray:create(), '1')"}) {
        SCOPED_TRACE(call);
        log.clear();
        run(call);
        EXPECT_EQ(log.countContaining("Invalid Native Object"), 1u);
    }
}

TEST_F(LuaSkillBindings, ScriptsMakeFillAndCopySkills) {
    run("made = {}\n"
        "function SkillDataModel_creatSkillData(id)\n"
        "  local s = SkillData:new(); s:setSkillID(id); made[#made + 1] = id; return s\n"
        "end\n"
        // The settings arrive as JSON text.
        "function SkillDataModel_initSkillData(s, settings)\n"
        "  s:setSkillLevel(tonumber(settings:match('\"level\"%s*:%s*(%d+)')), true)\n"
        "  s:setSkillCD(tonumber(settings:match('\"cool_huihe\"%s*:%s*(%d+)')), true)\n"
        "  local sub = SkillData:new(); sub:setSkillType(7); s:getMySkillArr():addObject(sub)\n"
        "end\n");
    lune::Ref<SkillData> s(Fight_skill::creatSkillData("fire_1", Json::Value("ignored")));
    ASSERT_TRUE(s.get());
    EXPECT_EQ(s->getSkillID(), "fire_1");
    Json::Value settings(Json::objectValue);
    settings["level"] = 3;
    settings["cool_huihe"] = 4;
    Fight_skill::initSkillData(s.get(), settings);
    EXPECT_EQ(s->getSkillLevel(), 3);
    EXPECT_EQ(s->getSkillCD(), 4);
    ASSERT_TRUE(s->getMySkillArr());
    EXPECT_EQ(s->getMySkillArr()->count(), 1);
    lune::Ref<SkillData> copy(Fight_skill::copySkillData(s.get()));
    ASSERT_TRUE(copy.get());
    EXPECT_NE(copy.get(), s.get());
    EXPECT_EQ(copy->getSkillID(), "fire_1");
    // A script answering with something else gives no skill.
    run("function SkillDataModel_creatSkillData(id) return LuaArray:create() end");
    EXPECT_EQ(Fight_skill::creatSkillData("x", Json::Value()), nullptr);
    endFrame();
}

TEST_F(LuaSkillBindings, RoleSkillOperations) {
    lune::Ref<RoleModel> role(RoleModel::create());
    role->setBeadType(1);
    role->setIntValueDic("camp", 2, true);
    lune::Ref<SkillData> sp(SkillData::create());
    sp->setSkillRandom(100, true);  // its chance is certain: the test does not hang on a draw
    role->setObjValueDic(RoleModel::kSpSkillKey, sp.get());
    setGlobal("role", role.get(), "RoleModel");
    run("open = false\n"
        "function getGongnengIsOpen(name) asked = name; return open end\n"
        "closed = role:getActiveSpSkill()\n"
        "open = true\n"
        "got = role:getActiveSpSkill()\n"
        "role:creatSkillArrByType('sumingSkill')\n"
        "role:creatSkillArrByType('teshu_skill')\n");
    EXPECT_EQ(globalString("asked"), "spskill");
    EXPECT_EQ(globalType("closed"), "nil");
    EXPECT_EQ(globalSkill("got"), sp.get());
    ASSERT_TRUE(role->get_sumingSkillArr());
    EXPECT_EQ(role->get_sumingSkillArr()->count(), RoleModel::kSumingListCount);
    ASSERT_TRUE(role->get_teshu_skillDataArr());
    // A cooling skill is not offered.
    sp->setCDIng(true);
    run("cooling = role:getActiveSpSkill()");
    EXPECT_EQ(globalType("cooling"), "nil");

    // Passive skills: active ones not used yet take the role's side and are used.
    LuaArray* special = role->get_teshu_skillDataArr();
    for (int usetime : {0, 1}) {
        SkillData* s = SkillData::create();
        s->setIntValueDic("usetime", usetime, true);
        s->setSkillRandom(100, true);
        special->addObject(s);
    }
    lune::Ref<SkillData> normal(SkillData::create());
    role->setObjValueDic(RoleModel::kNormalSkillKey, normal.get());
    run("role:addBeiDongBuff()");
    auto* first = dynamic_cast<SkillData*>(special->getObjectAtIndex(0));
    auto* second = dynamic_cast<SkillData*>(special->getObjectAtIndex(1));
    EXPECT_EQ(normal->getIntValueDic("camp"), 2);
    EXPECT_EQ(first->getIntValueDic("camp"), 2);
    EXPECT_TRUE(first->getCdIng());  // used: cooling from 0
    EXPECT_EQ(second->getIntValueDic("camp"), 0);
    EXPECT_FALSE(second->getCdIng());

    // Buffs run by the role's own bead type, and a monster's by type 4.
    lune::Ref<SkillData> give(SkillData::create());
    give->setSkillType(SkillData::kGiveBuff);
    give->addTypeDicPushBack(1);
    give->setAddValue(1, 8);
    give->setAffectRound(1, true);
    BuffControl::addBuff(role.get(), Fight_skill::creatBuffModel(give.get()));
    run("role:runBuff(nil)");
    EXPECT_EQ(role->getProNumValue(1), 8);
    run("role:runBuffByType()");
    EXPECT_EQ(role->getProNumValue(1), 0);
    endFrame();
}

TEST_F(LuaSkillBindings, ActiveSkillShowsThroughTheScripts) {
    run("function showActiveSkillEff(role, skill, x) seen = x; return 1.5 end");
    lune::Ref<RoleModel> role(RoleModel::create());
    lune::Ref<SkillData> s(SkillData::create());
    EXPECT_FLOAT_EQ(Fight_skill::useActiveSkill(role.get(), s.get(), 2.0f), 1.5f);
    EXPECT_EQ(globalNumber("seen"), 2.0);
}
