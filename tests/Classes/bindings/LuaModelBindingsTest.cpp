// Scripts filling the player, squads, the bag and items through the model bindings, with the data
// tables answered by tests/lua/board_fixture.lua.
#include <string>

#include "Classes/app/GameConfig.h"
#include "Classes/models/AurinModel.h"
#include "Classes/models/BagModel.h"
#include "Classes/models/BeadModel.h"
#include "Classes/models/BuffModel.h"
#include "Classes/models/FriendModel.h"
#include "Classes/models/ModelControl.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/models/PlayerModel.h"
#include "Classes/models/PropModel.h"
#include "tests/Classes/script/ScriptHostFixture.h"

namespace lune::test {
namespace {

class LuaModelBindingsTest : public ScriptHostFixture {
protected:
    void SetUp() override {
        ScriptHostFixture::SetUp();
        BuffModel::resetGlobalTables();
        const std::string dir = std::string(TAMBERLUNE_SOURCE_DIR) + "/tests/lua/";
        run("SCRIPT_DIR = '" + dir + "'; check = dofile(SCRIPT_DIR .. 'check.lua'); dofile(SCRIPT_DIR .. 'board_fixture.lua')");
    }
    void TearDown() override {
        if (PlayerControl::current()) PlayerControl::current()->deleteMe();
        ScriptHostFixture::TearDown();
    }
    // The fixture's call record, joined by "|".
    std::string calls() {
        run("callsText = table.concat(BoardFixture.calls, '|')");
        return globalString("callsText");
    }
    PlayerModel* loggedInPlayer() {
        PlayerControl::getInstance()->setPlayerInfo();
        return PlayerControl::getInstance()->getPlayer();
    }
};

// The part of a script that makes a squad of three heroes as the menus would.
const char* kFillSquad = R"(
    p = tolua.cast(PlayerModel_getUserData(), "PlayerModel")
    p:setUserId("u_me")
    p:creatAllTeamInfo()
    squad = tolua.cast(p:get_allTeamInfo():getObjectAtIndex(0), "LuaDictionary")
    for i, id in ipairs({"hero_1", "hero_2", "hero_3"}) do
        squad:setObject(HeroDataModel_creatRoleModelByID(id), i)
    end
    p:setHuobanInfo(squad)
    p:setNowTeamID(1)
)";

TEST_F(LuaModelBindingsTest, ANewPlayerGetsItsAurinUnitsFromTheScripts) {
    PlayerModel* p = loggedInPlayer();
    EXPECT_EQ(calls(), "initAurin:");
    EXPECT_EQ(p->getAurinList()->count(), 2);
    ASSERT_NE(p->getArrayValueDic("allAurinList"), nullptr);
    EXPECT_EQ(p->getArrayValueDic("allAurinList")->count(), 1);
    endFrame();  // the units made by the script are kept by the player
    EXPECT_EQ(static_cast<AurinModel*>(p->getAurinList()->getObjectAtIndex(1))->getAttPro(), 20);
}

TEST_F(LuaModelBindingsTest, ScriptsFillAPlayerAndItsSquad) {
    PlayerModel* p = loggedInPlayer();
    run(kFillSquad);
    endFrame();
    EXPECT_EQ(p->getUserId(), "u_me");
    EXPECT_EQ(p->getHuobanInfo()->count(), 3);
    EXPECT_EQ(p->getAttack(), 40 + 55 + 70);
    EXPECT_EQ(p->getMaxHealth(), 740);
    run(R"(
        attack = p:getAttack(); blue = p:getAttackByPro(2); blueIn = p:getAttackByPro(2, squad)
        byId = p:getAttackByID("hero_3")
        p:setHealth(-350)           -- the flag left out; the player spreads it anyway
        health = p:getHealth()
        p:setMyMoney(100, true); p:setMyMoney(25)
        money = p:getMyMoney()
    )");
    EXPECT_EQ(globalNumber("attack"), 165);
    EXPECT_EQ(globalNumber("blue"), 55);
    EXPECT_EQ(globalNumber("blueIn"), 55);
    EXPECT_EQ(globalNumber("byId"), 70);
    EXPECT_EQ(globalNumber("health"), 390);
    EXPECT_EQ(globalNumber("money"), 125);
    RoleModel* first = PlayerModel::roleAt(p->getHuobanInfo(), 1);
    RoleModel* second = PlayerModel::roleAt(p->getHuobanInfo(), 2);
    EXPECT_EQ(first->ModelBase::getHealth(), 0);
    EXPECT_EQ(second->ModelBase::getHealth(), 190);
}

TEST_F(LuaModelBindingsTest, SwitchingSquadsAsksTheScriptsForEachRole) {
    PlayerModel* p = loggedInPlayer();
    run(kFillSquad);
    run(R"(
        two = LuaDictionary:create()
        two:setObject(HeroDataModel_creatRoleModelByID("hero_4"), 2)
        p:get_allTeamInfo():addObject(two)
        pal = FriendModel:new()
        pal:getMyMainHufaArr():addObject(HeroDataModel_creatRoleModelByID("hero_1"))
        FriendControl_addZhuzhan(pal)
        BoardFixture.calls = {}
        p:setNowTeamID(2)
        PlayerControl_changeTeamID()
        state = Eat_getRoleState("hero_4")
        first = Eat_getRoleState("hero_2")
    )");
    endFrame();  // the friend made by the script is held by the player now
    EXPECT_EQ(calls(), "useSuming:hero_4:2|useSuming:hero_1:2");
    EXPECT_EQ(globalNumber("state"), 2);
    EXPECT_EQ(globalNumber("first"), 1);
    ASSERT_NE(p->getZhuzhanRole(), nullptr);
    EXPECT_EQ(p->getZhuzhanRole()->getMyMainHufaArr()->count(), 1);
    EXPECT_EQ(p->getHuobanInfo()->count(), 2);
    run("PlayerControl_deleteZhuzhan(); n = p:getHuobanInfo():count(); have = p:getHaveZhuzhan()");
    EXPECT_EQ(globalNumber("n"), 1);
    EXPECT_EQ(globalString("have"), "<boolean>");
    EXPECT_FALSE(p->getHaveZhuzhan());
}

TEST_F(LuaModelBindingsTest, AScriptSquadOutlivesTheFrameWhileItIsCurrent) {
    PlayerModel* p = loggedInPlayer();
    run(R"(
        p = tolua.cast(PlayerModel_getUserData(), "PlayerModel")
        s = LuaDictionary:create()
        s:setObject(HeroDataModel_creatRoleModelByID("hero_2"), 1)
        s:setObject(HeroDataModel_creatRoleModelByID("hero_4"), 4)   -- positions 2 and 3 left empty
        p:setHuobanInfo(s)
    )");
    endFrame();
    EXPECT_EQ(p->getAttack(), 55 + 35);
    LuaArray* all = PlayerControl::getInstance()->getHufaInFight(0, "", nullptr);
    ASSERT_EQ(all->count(), 2);
    EXPECT_EQ(static_cast<RoleModel*>(all->getObjectAtIndex(1))->getIntValueDic("roleIndex"), 4);
}

TEST_F(LuaModelBindingsTest, BeforeLoginThereIsNoPlayerAndNoBag) {
    run("p = PlayerModel_getUserData(); b = BagModel_getBagModel()");
    EXPECT_EQ(globalString("p"), "<nil>");
    EXPECT_EQ(globalString("b"), "<nil>");
    EXPECT_TRUE(log.hasLine("[LUA ERROR] PlayerModel_getUserData return empty!"));
    EXPECT_TRUE(log.hasLine("[LUA ERROR] BagModel_getBagModel return empty!"));
}

TEST_F(LuaModelBindingsTest, ScriptsFillTheBag) {
    loggedInPlayer();
    run(R"(
        PlayerControl_setBagTypeNum(9)
        PlayerControl_setBagTypeDicType("hero", 0)
        PlayerControl_setBagTypeDicType("equip", 2)
        PlayerControl_setBagTypeDicType("coin", 8)
        bag = BagModel:new()
        PlayerControl_setBagModel(bag)
        for _, id in ipairs({"equip_1", "equip_2"}) do
            local item = PropModel:new()
            PropDataModel_initPropByID(item, id)
            item:setMyNums(3)
            bag:useTagAddItem(2, item)
        end
        bag:useTagAddItem(0, HeroDataModel_creatRoleModelByID("hero_1"))
        p = tolua.cast(PlayerModel_getUserData(), "PlayerModel")
        p:setIntValueDic("coin_gold", 900, true)
    )");
    endFrame();
    BagModel* bag = PlayerControl::getInstance()->getBagModel();
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(bag->getPoolCount(2), 2);
    run(R"(
        same = rawequal(BagModel_getBagModel(), bag)
        sword = bag:getPropByID("equip_1")
        kind = tolua.type(sword)
        kemu = sword:getMyKemuId()
        swords = bag:getProCountByKemuID("equip_sword")
        gold = bag:getProCountByKemuID("coin_gold")
        hero = bag:getHufaByID("hero_1"):getShowName()
        bag:deletePropByID("equip_2")
        left = bag:getPoolCount(2)
        typeOfEquip = PlayerControl_getBagTypeByTypeStr("equip")
    )");
    lua_getglobal(L, "same");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    EXPECT_EQ(globalString("kind"), "PropModel");
    EXPECT_EQ(globalString("kemu"), "equip_sword");
    EXPECT_EQ(globalNumber("swords"), 3);
    EXPECT_EQ(globalNumber("gold"), 900);
    EXPECT_EQ(globalString("hero"), "Ash");
    EXPECT_EQ(globalNumber("left"), 1);
    EXPECT_EQ(globalNumber("typeOfEquip"), 2);
    EXPECT_EQ(BAGTYPE_NUM, 9);
}

TEST_F(LuaModelBindingsTest, WrongKindsAndCountsAreLoggedAndChangeNothing) {
    PlayerModel* p = loggedInPlayer();
    run(kFillSquad);
    run("p:setMyGold(10, true)");
    struct Case {
        const char* code;
        const char* line;  // the exact log line, or a part of it when it ends in "*"
    };
    const Case cases[] = {
        {"p:setMyGold()", "setMyGold has wrong number of arguments: 0, was expecting 1 \n"},
        {"p:setMyGold(1, true, 3)", "setMyGold has wrong number of arguments: 3, was expecting 1 \n"},
        {"p:setMyGold('lots')", "PlayerModel_setMyGold: argument #2 is 'string'*"},
        {"p:setHealth()", "setHealth has wrong number of arguments: 0, was expecting 1 \n"},
        {"p:setHuobanInfo(42)", "PlayerModel_setHuobanInfo: argument #2 is 'number'*"},
        {"p:setHuobanInfo(p)", "PlayerModel_setHuobanInfo: argument #2 is 'PlayerModel'*"},
        {"p:getAttackByPro()", "getAttackByPro has wrong number of arguments: 0, was expecting 1 \n"},
        {"p:setNowTeamID()", "setNowTeamID has wrong number of arguments: 0, was expecting 1 \n"},
        {"x = PlayerModel:new(1)", "PlayerModel has wrong number of arguments: 1, was expecting 0 \n"},
        {"x = BeadModel:creatBeadModelByRoleMode()", "creatBeadModelByRoleMode has wrong number of arguments: 0, was expecting 1\n "},
        {"PlayerControl_setBagTypeNum('nine')", "[LUA ERROR] PlayerControl_setBagTypeNum - arg0 is must to be int"},
        {"PlayerControl_setBagModel(nil)", "[LUA ERROR] PlayerControl_setBagModel return empty!"},
        {"PlayerControl_setBagModel(PropModel:new())", "[LUA ERROR] PlayerControl_setBagModel return empty!"},
        {"PlayerControl_setSessionID({})", "[LUA ERROR] PlayerControl_setSessionID - arg0 is must to be string"},
        {"PlayerControl_addProPart()", "[LUA ERROR] PlayerControl_addProPart - arg0 is must to be string"},
        {"ModelControl_clearProByPart(p)", "[LUA ERROR] ModelControl_clearProByPart - arg0 is must to be string"},
        {"FriendControl_addZhuzhan(p)", "Invalid Native Object"},
        {"x = Eat_getRoleState()", "[LUA ERROR] Eat_getRoleState - arg0 is must to be string"},
        {"PlayerControl_setBagTypeDicType('equip', 'two')", "[LUA ERROR] PlayerControl_setBagTypeDicType - arg0 is must to be int"},
    };
    const int healthBefore = p->getHealth();
    for (const Case& c : cases) {
        log.clear();
        run(c.code);
        const std::string want = c.line;
        if (want.back() == '*') {
            EXPECT_TRUE(log.contains(want.substr(0, want.size() - 1))) << c.code;
        } else {
            EXPECT_TRUE(log.hasLine(want)) << c.code;
        }
    }
    EXPECT_EQ(p->getMyGold(), 10);
    EXPECT_EQ(p->getHealth(), healthBefore);
    EXPECT_EQ(p->getHuobanInfo()->count(), 3);
    EXPECT_EQ(p->getNowTeamID(), 1);
    EXPECT_FALSE(p->getHaveZhuzhan());
    EXPECT_EQ(PlayerControl::getInstance()->getBagModel(), nullptr);
    EXPECT_EQ(BAGTYPE_NUM, -1);
    EXPECT_EQ(PlayerControl::getInstance()->getSessionID(), "");
    EXPECT_EQ(globalString("x"), "<nil>");
}

TEST_F(LuaModelBindingsTest, WrongSelfNamesTheBinding) {
    run("item = PropModel:new(); bag = BagModel:new()");
    const std::string err = runError("BagModel.getPropByID(item, 'equip_1')");
    EXPECT_NE(err.find("error in function 'BagModel_getPropByID'."), std::string::npos) << err;
    const std::string err2 = runError("PlayerModel.getHealth(RoleModel:new())");
    EXPECT_NE(err2.find("error in function 'PlayerModel_getHealth'."), std::string::npos) << err2;
    // A PropModel answers every ModelBase and ModelProBase method; a bag none of them.
    run("item:setAttack(4); a = item:getAttack(); item:setIntValueDic('k', 2, true); k = item:getIntValueDic('k')");
    EXPECT_EQ(globalNumber("a"), 4);
    EXPECT_EQ(globalNumber("k"), 2);
    EXPECT_NE(runError("bag:getAttack()").find("attempt to call method 'getAttack'"), std::string::npos);
}

TEST_F(LuaModelBindingsTest, UnknownIdsGiveNoneWithALogLine) {
    RoleModel* none = ModelControl::creatRoleModelByID("hero_404");
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(log.hasLine("HeroDataModel_creatRoleModelByID: no role for id hero_404"));
    RoleModel* found = ModelControl::creatRoleModelByID("hero_2");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getShowName(), "Brin");
    EXPECT_EQ(found->getAttack(), 55);

    // A table answering with something that is not a role.
    run("BoardFixture.heroes = nil; function HeroDataModel_creatRoleModelByID() return LuaArray:create() end");
    log.clear();
    EXPECT_EQ(ModelControl::creatRoleModelByID("hero_2"), nullptr);
    EXPECT_TRUE(log.hasLine("HeroDataModel_creatRoleModelByID: no role for id hero_2"));

    EXPECT_EQ(PlayerControl::getInstance()->getPlayerByID("u_ghost"), nullptr);
    run("function PlayerModel_getPlayerByID() return RoleModel:new() end");
    EXPECT_EQ(PlayerControl::getInstance()->getPlayerByID("u_rival"), nullptr);
    EXPECT_TRUE(log.hasLine("[LUA ERROR] PlayerModel_getPlayerByID gave no PlayerModel for u_rival"));
}

TEST_F(LuaModelBindingsTest, AMalformedRowMakesNoRole) {
    run("BoardFixture.heroes.hero_x = {'Xan', 'role_xan', 1, 1, 1, 40}");  // health and more missing
    EXPECT_EQ(ModelControl::creatRoleModelByID("hero_x"), nullptr);
    EXPECT_EQ(calls(), "creatRole:hero_x|badRow:hero:hero_x:7");
    EXPECT_TRUE(log.hasLine("HeroDataModel_creatRoleModelByID: no role for id hero_x"));
    // A script error half-way through gives none as well.
    run("function HeroDataModel_creatRoleModelByID(id) local r = RoleModel:new(); r:setMyID(id); error('table broken') end");
    EXPECT_EQ(ModelControl::creatRoleModelByID("hero_1"), nullptr);
    EXPECT_NE(calls().find("error:"), std::string::npos);
}

TEST_F(LuaModelBindingsTest, OtherPlayersComeWithTheirSquad) {
    PlayerModel* rival = PlayerControl::getInstance()->getPlayerByID("u_rival");
    ASSERT_NE(rival, nullptr);
    EXPECT_EQ(rival->getUserId(), "u_rival");
    EXPECT_EQ(rival->getAttack(), 55 + 70);
    EXPECT_EQ(rival->getNowTeamID(), 1);
}

TEST_F(LuaModelBindingsTest, ItemsTakeTheSourceItemsValues) {
    PropModel* item = PropModel::create();
    item->setMyNums(4);
    ModelControl::initPropByID(item, "equip_1");
    EXPECT_EQ(item->getMyKemuId(), "equip_sword");
    EXPECT_EQ(item->getShowName(), "Sword");
    EXPECT_EQ(item->getMyNums(), 0);  // the source's own count replaces it
    // No source item: left as it is.
    item->setMyNums(6);
    ModelControl::initPropByID(item, "equip_404");
    EXPECT_EQ(item->getMyNums(), 6);
    EXPECT_EQ(item->getMyKemuId(), "equip_sword");
}

TEST_F(LuaModelBindingsTest, RoleDataAsJsonTextGoesToTheScripts) {
    RoleModel* role = RoleModel::create();
    role->setMyID("hero_9");
    Json::Value v;
    v["lv"] = 3;
    ModelControl::setRoleDataByJson(role, v, 2);
    const std::string c = calls();
    EXPECT_EQ(c.rfind("setRoleData:hero_9:", 0), 0u) << c;
    EXPECT_NE(c.find("\"lv\" : 3"), std::string::npos) << c;
    EXPECT_EQ(c.substr(c.size() - 2), ":2") << c;
}

TEST_F(LuaModelBindingsTest, MonstersAndBeadModelsFromScripts) {
    run(R"(
        m = MonsterModel_creatBeadModelByID("mon_1")
        m:setMonsterLevel(2)
        attack = m:getAttack(); health = m:getMaxHealth(); skill = m:getSkillID_1(); size = m:getBeadSize()
        r = HeroDataModel_creatRoleModelByID("hero_3")
        r:setShildColorArr("50_32")
        shield = r:getNowShildColor(); rate = r:getShildRate()
        r:setWeakPointInfo("1.5_9_1")
        weak = r:getWeakPoint(); weakRate = r:getWeakPointRate(); weakState = r:getWeakPointState()
        b = BeadModel:creatBeadModelByRoleMode(r)
        kind = tolua.type(b); kemu = b:getMyKemuId(); battack = b:getAttack(); bhealth = b:getHealth()
        part = r:getAllPartDic():count(); equip = r:get_equipeDic()
        r:initEquipeDic(); equip2 = tolua.type(r:get_equipeDic())
    )");
    EXPECT_EQ(globalNumber("attack"), 2 + 6 + 2 * 2);
    EXPECT_EQ(globalNumber("health"), 80 + 2 * 20);
    EXPECT_EQ(globalString("skill"), "sk_bite");
    EXPECT_EQ(globalNumber("size"), 1);
    EXPECT_EQ(globalNumber("shield"), 2);
    EXPECT_EQ(globalNumber("rate"), 50);
    EXPECT_EQ(globalNumber("weak"), 3);
    EXPECT_EQ(globalNumber("weakRate"), 150);
    EXPECT_EQ(globalNumber("weakState"), 1);
    EXPECT_EQ(globalString("kind"), "BeadModel");
    EXPECT_EQ(globalString("kemu"), "hero_3");
    EXPECT_EQ(globalNumber("battack"), 70);
    EXPECT_EQ(globalNumber("bhealth"), 200);
    EXPECT_EQ(globalNumber("part"), 0);
    EXPECT_EQ(globalString("equip"), "<nil>");
    EXPECT_EQ(globalString("equip2"), "LuaDictionary");
    run("none = MonsterModel_creatBeadModelByID('mon_404')");
    EXPECT_EQ(globalString("none"), "<nil>");
}

}  // namespace
}  // namespace lune::test
