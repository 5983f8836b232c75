// The battle manager: its configuration values, the combat formulas against the seeded generator
// (the chance each formula gives, and which draws it makes), and how battles are started: enter
// type, operate type, speed, grid, the scripts' calls in order, loading, and the hand-over.
#include "tests/Classes/effects/EffectsFixture.h"

#include <cstdlib>
#include <functional>
#include <vector>

#include "Classes/script/EventData.h"
#include "Classes/script/LuaUtil.h"
#include "Classes/battle/FightManage.h"
#include "Classes/battle/Fight_creatBead.h"
#include "Classes/app/GameConfig.h"
#include "Classes/battle/LevelData.h"
#include "Classes/loader/LoaderManager.h"
#include "Classes/models/ModelBase.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/loop/Loop.h"
#include "engine/script/ScriptEngine.h"

namespace lune::test {
namespace {

class FightManageTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        LoaderManager::setRoleSources({});
        fight = FightManage::getInstance();
        attacker = ModelBase::create();
        defender = ModelBase::create();
        attacker->retain();
        defender->retain();
    }
    void TearDown() override {
        FightManage::setGuideStepIndex(nullptr);
        FightManage::setBattleBuilder(nullptr);
        Fight_creatBead::deleteGame();
        attacker->release();
        defender->release();
        for (LevelData* l : levels) l->release();
        if (FightManage* f = FightManage::current()) f->deleteMe();
        if (LoaderManager* l = LoaderManager::current()) l->deleteMe();
        LoaderManager::setRoleSources({});
        Loop::instance().setTimeScale(1);
        EffectsFixture::TearDown();
    }

    // Attacker and defender property numbers; the attacker's job is 1.
    void setProps(int a, int d, int attackerProp, int defenderProp) {
        attacker->setZhiye(1);
        attacker->setBaseProNumValue(attackerProp, a, true);
        defender->setBaseProNumValue(defenderProp, d, true);
    }
    // The share of n calls that give `result`.
    template <class F>
    double share(F&& call, int result, int n = 20000) {
        int hits = 0;
        for (int i = 0; i < n; ++i) hits += call() == result ? 1 : 0;
        return double(hits) / n;
    }
    // The first numbers the seeded generator gives, in [0, 1) as the game scales them.
    static std::vector<float> draws(long seed, int n) {
        srand48(seed);
        std::vector<float> out;
        for (int i = 0; i < n; ++i) out.push_back(float(lrand48()) * (1.0f / 2147483648.0f));
        return out;
    }

    LevelData* level(const std::string& id, int type, int pingfen) {
        LevelData* l = LevelData::create();
        l->retain();
        l->setLevelId(id);
        l->setLevelType(type);
        l->setPingfen(pingfen);
        levels.push_back(l);
        return l;
    }
    // Scripts that hand out `levels` by id and note every call the battle start makes.
    void installScripts() {
        run(R"(
            Calls = {}
            Levels = {}
            local function note(s) Calls[#Calls + 1] = s end
            function LevelDataModel_getLevelData(id) note("level:" .. id); return Levels[id] end
            function setFightGridOffY(v) note("offY:" .. v) end
            function setFightGridByLevel(v) note("byLevel:" .. v) end
            function removeUIByName(n) note("removeUI:" .. n) end
            function removeAllLuaSprite() note("removeSprites") end
            function addLoad(b) end
            function removeMe(b) end
        )");
        for (LevelData* l : levels) {
            lua_getglobal(L, "Levels");
            host->engine()->pushObject(l, "Object");
            lua_setfield(L, -2, l->getLevelId().c_str());
            lua_pop(L, 1);
        }
    }
    std::string calls() {
        run("CallsText = table.concat(Calls, ' ')");
        return globalString("CallsText");
    }

    FightManage* fight = nullptr;
    ModelBase* attacker = nullptr;
    ModelBase* defender = nullptr;
    std::vector<LevelData*> levels;
};

TEST_F(FightManageTest, ValuesHaveTheirDefaultsAndReplaceOrAdd) {
    EXPECT_EQ(fight->getIntValueDic("recordOperateType"), 1);
    EXPECT_EQ(fight->getIntValueDic("gameSpeed"), 1);
    EXPECT_EQ(fight->getIntValueDic("pveSpeed"), 1);
    EXPECT_EQ(fight->getIntValueDic("pvpSpeed"), 2);
    EXPECT_EQ(fight->getIntValueDic("never set"), 0);
    fight->setIntValueDic("x", 5, false);  // a missing key adds to 0
    EXPECT_EQ(fight->getIntValueDic("x"), 5);
    fight->setIntValueDic("x", 7, false);
    EXPECT_EQ(fight->getIntValueDic("x"), 12);
    fight->setIntValueDic("x", -3, true);
    EXPECT_EQ(fight->getIntValueDic("x"), -3);
    fight->setIntValueDic("big", 2147483000, true);
    fight->setIntValueDic("big", 2147483000, false);
    EXPECT_EQ(fight->getIntValueDic("big"), 2147483647);

    // The composed key has nothing between its parts.
    fight->setIntValueDic("min15", 60, true);
    EXPECT_EQ(fight->getTeshuPro("min", 1, 5), 60);
    fight->setTeshuPro("max", 12, 3, 90);
    EXPECT_EQ(fight->getIntValueDic("max123"), 90);

    fight->setStringValueDic("bossid", "m_boss");
    EXPECT_EQ(fight->getStringValueDic("bossid"), "m_boss");
    EXPECT_EQ(fight->getStringValueDic("none"), "");

    fight->setTotalScore(10, true);
    fight->setTotalScore(5, false);
    fight->setTotalHurt(100, false);
    fight->setDropMoneyNum(30, true);
    EXPECT_EQ(fight->getTotalScore(), 15);
    EXPECT_EQ(fight->getTotalHurt(), 100);
    EXPECT_EQ(fight->getDropMoneyNum(), 30);
    fight->setFightState(FightManage::kStateInPlay);
    EXPECT_EQ(fight->getIntValueDic("fightState"), 4);
    EXPECT_EQ(fight->getFightDrop(), "");

    fight->setPkResurtData(R"({"win": 1, "stars": [1, 2]})");
    EXPECT_EQ(fight->getPkResurtData()["stars"][1].asInt(), 2);
    fight->setPkResurtData("not json {");
    EXPECT_TRUE(fight->getPkResurtData().isNull());
    fight->setPkResurtData(std::string(5000, '['));  // deeper than the JSON library allows
    EXPECT_TRUE(fight->getPkResurtData().isNull());
}

TEST_F(FightManageTest, DodgeChanceIsClampedBetweenTheJobsBounds) {
    struct Case {
        int baseHitRate, low, high;
        double dodged;  // expected share of dodged attacks
    };
    const Case cases[] = {
        {50, 60, 90, 0.1},   // v = 0.5 + 0.5 = 1.0, lowered to 0.9
        {0, 80, 70, 0.3},    // a lower bound above the upper one gives the upper one
        {-40, 30, 100, 0.7}, // v = 0.1, raised to 0.3
        {0, 0, 0, 1.0},      // no bounds: p is 0, every attack is dodged
    };
    setProps(100, 100, ModelBase::kProHitRate, ModelBase::kProUnhitRate);
    for (const Case& c : cases) {
        fight->setIntValueDic("baseHitRate", c.baseHitRate, true);
        fight->setTeshuPro("min", 1, 5, c.low);
        fight->setTeshuPro("max", 1, 5, c.high);
        EXPECT_NEAR(share([&] { return fight->getIsShanbi(attacker, defender); }, FightManage::kHitDodged), c.dodged, 0.01)
            << c.baseHitRate << " " << c.low << " " << c.high;
    }
}

TEST_F(FightManageTest, RatingsOfZeroStillMeetTheBounds) {
    // Both ratings 0 share nothing: v is the base rate alone, and the bounds hold.
    setProps(0, 0, ModelBase::kProHitRate, ModelBase::kProUnhitRate);
    setProps(0, 0, ModelBase::kProCritical, ModelBase::kProUncritical);
    fight->setIntValueDic("baseHitRate", 0, true);
    fight->setTeshuPro("min", 1, 5, 60);
    fight->setTeshuPro("max", 1, 5, 90);
    EXPECT_NEAR(share([&] { return fight->getIsShanbi(attacker, defender); }, FightManage::kHitDodged), 0.4, 0.01);
    fight->setTeshuPro("min", 1, 9, 20);
    fight->setTeshuPro("max", 1, 9, 50);
    EXPECT_NEAR(share([&] { return fight->getIsBaoji(attacker, defender); }, FightManage::kHitCritical), 0.2, 0.01);
}

// Ratings that cancel out make an infinite share, held by the bounds: the upper bound for a positive
// attacker's rating, the lower one for a negative one.
TEST_F(FightManageTest, RatingsThatCancelOutMeetTheBounds) {
    struct Case {
        int attacker, defender;
        double dodged;
    };
    fight->setIntValueDic("baseHitRate", 0, true);
    fight->setTeshuPro("min", 1, 5, 60);
    fight->setTeshuPro("max", 1, 5, 90);
    for (const Case& c : {Case{10, -10, 0.1}, Case{-10, 10, 0.4}, Case{0, 0, 0.4}}) {
        setProps(c.attacker, c.defender, ModelBase::kProHitRate, ModelBase::kProUnhitRate);
        EXPECT_NEAR(share([&] { return fight->getIsShanbi(attacker, defender); }, FightManage::kHitDodged), c.dodged, 0.01)
            << c.attacker << " against " << c.defender;
    }
}

TEST_F(FightManageTest, FormulasCompareTheirChanceWithOneDraw) {
    // v = 0.25 / (0.25 + 0.75) = 0.25 for each, bounds wide open: the outcome is decided by the
    // one number drawn, against p = 0.25 (block adds and critical subtracts a base of 0).
    setProps(25, 75, ModelBase::kProHitRate, ModelBase::kProUnhitRate);
    setProps(25, 75, ModelBase::kProUnblock, ModelBase::kProBlock);
    setProps(25, 75, ModelBase::kProCritical, ModelBase::kProUncritical);
    for (int p : {5, 8, 9}) {
        fight->setTeshuPro("min", 1, p, 0);
        fight->setTeshuPro("max", 1, p, 100);
    }
    for (long seed = 1; seed <= 40; ++seed) {
        const float r = draws(seed, 1)[0];
        srand48(seed);
        EXPECT_EQ(fight->getIsShanbi(attacker, defender), r > 0.25f ? 1 : 0) << seed;
        srand48(seed);
        EXPECT_EQ(fight->getIsBlock(attacker, defender), r > 0.25f ? 2 : 0) << seed;
        srand48(seed);
        EXPECT_EQ(fight->getIsBaoji(attacker, defender), r < 0.25f ? 3 : 0) << seed;
    }
    // The critical base rate is subtracted: 0.25 - 0.25 leaves no chance.
    fight->setIntValueDic("baseCriticalRate", 25, true);
    EXPECT_EQ(share([&] { return fight->getIsBaoji(attacker, defender); }, 3, 2000), 0.0);
}

TEST_F(FightManageTest, AttackResultStopsAtTheFirstOutcomeAndDrawsNoMore) {
    // Bounds per property number: dodge, block and critical each configured separately.
    setProps(50, 50, ModelBase::kProHitRate, ModelBase::kProUnhitRate);
    setProps(50, 50, ModelBase::kProUnblock, ModelBase::kProBlock);
    setProps(50, 50, ModelBase::kProCritical, ModelBase::kProUncritical);
    auto bounds = [&](int property, int low, int high) {
        fight->setTeshuPro("min", 1, property, low);
        fight->setTeshuPro("max", 1, property, high);
    };
    struct Case {
        int dodgeP, blockP, critP;  // each chance in percent (low = high)
        int result, drawsMade;
    };
    const Case cases[] = {
        {0, 100, 100, FightManage::kHitDodged, 1},     // dodged: one draw
        {100, 0, 100, FightManage::kHitBlocked, 2},    // hit, blocked: two draws
        {100, 100, 100, FightManage::kHitCritical, 3}, // hit, not blocked, critical
        {100, 100, 0, FightManage::kHitNormal, 3},
    };
    for (const Case& c : cases) {
        bounds(5, c.dodgeP, c.dodgeP);
        bounds(8, c.blockP, c.blockP);
        bounds(9, c.critP, c.critP);
        const std::vector<float> expected = draws(77, 4);
        srand48(77);
        EXPECT_EQ(fight->getAttackResurt(attacker, defender), c.result);
        const float next = float(lrand48()) * (1.0f / 2147483648.0f);
        EXPECT_EQ(next, expected[std::size_t(c.drawsMade)]) << "draws made for result " << c.result;
    }
}

TEST_F(FightManageTest, DamageChainAndScoreFormulas) {
    fight->setIntValueDic("blockValue", 50, true);
    fight->setIntValueDic("baojiValue", 150, true);
    struct Hurt {
        int hurt, result, expected;
    };
    const Hurt hurts[] = {{1000, 2, 500}, {999, 3, 1498}, {999, 1, 0}, {999, 0, 999}, {999, 7, 999}, {-10, 3, -15}};
    for (const Hurt& h : hurts) EXPECT_EQ(fight->getEndHurt(h.hurt, h.result), h.expected) << h.hurt << " " << h.result;

    fight->setIntValueDic("attackLinkRate_2", 120, true);
    EXPECT_FLOAT_EQ(fight->getAttackLinkRate(2), 1.2f);
    EXPECT_FLOAT_EQ(fight->getAttackLinkRate(9), 0.0f);

    fight->setIntValueDic("baseScore", 100, true);
    fight->setIntValueDic("attackScore_3", 50, true);
    EXPECT_EQ(fight->getAttackScore(3, 200), 300);
    EXPECT_EQ(fight->getAttackScore(4, 200), 200);  // no extra for 4
    fight->setIntValueDic("baseScore", 10, true);
    EXPECT_EQ(fight->getAttackScore(3, 25), 3);  // 2.5 + 1.25 = 3.75, integer part
}

TEST_F(FightManageTest, BeadColoursFollowTheWeightsOfTheGridSize) {
    GRID_WIDTH = 3;
    GRID_HEIGHT = 4;
    fight->setIntValueDic("allColroWeight_12", 10, true);
    // All weights 0: yellow, never compared.
    EXPECT_EQ(share([&] { return fight->getNowColor(); }, 4, 500), 1.0);
    // Red and green half each, in the order healing, red, green, blue.
    fight->setIntValueDic("colorHong_12", 5, true);
    fight->setIntValueDic("colorLv_12", 5, true);
    fight->setIntValueDic("colorHuang_12", 100, true);
    EXPECT_NEAR(share([&] { return fight->getNowColor(); }, 1, 10000), 0.5, 0.02);
    EXPECT_NEAR(share([&] { return fight->getNowColor(); }, 3, 10000), 0.5, 0.02);
    // Healing comes first.
    fight->setIntValueDic("colorFen_12", 10, true);
    EXPECT_EQ(share([&] { return fight->getNowColor(); }, 5, 500), 1.0);
    // Another grid size reads other keys.
    GRID_HEIGHT = 5;
    EXPECT_EQ(share([&] { return fight->getNowColor(); }, 4, 500), 1.0);
}

// One draw per call; the running sum must exceed the drawn share, so a weight that only reaches it
// passes the colour on to the next one.
TEST_F(FightManageTest, BeadColourDrawAtTheExactBoundaryOfItsRunningSum) {
    GRID_WIDTH = 3;
    GRID_HEIGHT = 4;
    constexpr long kSeed = 4242;
    constexpr int kTotal = 1000;
    const std::vector<float> r = draws(kSeed, 1);
    srand48(kSeed);
    lrand48();
    const long second = lrand48();  // what the generator gives after exactly one draw
    const int a = int(r[0] * float(kTotal));
    ASSERT_GT(a, 1);
    struct Case {
        int fen, hong, lv, lan;
        int colour;
    };
    const Case cases[] = {
        {a, 1, 0, 0, 1},          // healing reaches a only: red, one above, takes it
        {a + 1, 0, 0, 0, 5},      // healing exceeds a by one
        {0, 0, a, 1, 2},          // green reaches a: blue
        {1, a - 1, 0, 5, 2},      // healing and red reach a together
        {1, a - 1, 1, 0, 3},
        {a, 0, 0, 0, 4},          // nothing exceeds: yellow, whatever its own weight
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fen << " " << c.hong << " " << c.lv << " " << c.lan);
        fight->setIntValueDic("allColroWeight_12", kTotal, true);
        fight->setIntValueDic("colorFen_12", c.fen, true);
        fight->setIntValueDic("colorHong_12", c.hong, true);
        fight->setIntValueDic("colorLv_12", c.lv, true);
        fight->setIntValueDic("colorLan_12", c.lan, true);
        fight->setIntValueDic("colorHuang_12", 0, true);
        srand48(kSeed);
        EXPECT_EQ(fight->getNowColor(), c.colour);
        EXPECT_EQ(lrand48(), second);

        LevelData* l = level("draw", 1, 1);
        l->setAllColorWeight(kTotal);
        l->setFen(c.fen);
        l->setHong(c.hong);
        l->setLv(c.lv);
        l->setLan(c.lan);
        srand48(kSeed);
        EXPECT_EQ(l->getNowColor(), c.colour);
        EXPECT_EQ(lrand48(), second);
    }
}

TEST_F(FightManageTest, EnteringALevelFromTheServerAnswer) {
    level("L7", 1, 2);
    installScripts();
    fight->setIntValueDic("recordOperateType", 2, true);
    fight->setIntValueDic("pveSpeed", 3, true);
    fight->setTotalScore(99, true);
    fight->setTotalHurt(99, true);
    int built = 0;
    FightManage::setBattleBuilder([&](FightManage* f) {
        EXPECT_EQ(f, fight);
        ++built;
    });
    Json::Value answer;
    answer["data"]["id"] = "L7";
    Json::Value entry;
    entry["creatID"] = "m1";
    entry["round"] = 2;
    answer["data"]["info"].append(entry);
    fight->enterFight(answer);

    EXPECT_EQ(calls(), "level:L7 byLevel:-1 removeUI:UI_Main removeSprites");
    EXPECT_EQ(fight->getEnterType(), FightManage::kEnterLevel);
    EXPECT_EQ(fight->getFightLevelData(FightManage::kEnterLevel), levels[0]);
    EXPECT_EQ(fight->getOperateType(), 2);  // the player's last choice
    EXPECT_EQ(fight->getTotalScore(), 0);
    EXPECT_EQ(fight->getTotalHurt(), 0);
    EXPECT_EQ(fight->getIntValueDic("fightState"), FightManage::kStatePrepared);
    EXPECT_EQ(fight->getIntValueDic("gameSpeed"), 3);
    EXPECT_FLOAT_EQ(Loop::instance().timeScale(), 3.0f);
    EXPECT_EQ(Fight_creatBead::getMaxWave(), 2);  // the answer's waves are read
    // Nothing to load: the battle is handed over at once, and only once.
    EXPECT_EQ(built, 1);
    EventData::dispatchevent("enterFightByEndLoad");
    EXPECT_EQ(built, 1);
}

// A script that hands on the server's answer as it got it: every list in it arrived as a table
// keyed "0", "1", ... and goes back as an object.
TEST_F(FightManageTest, AnAnswerHandedOnByAScriptKeepsItsMonstersAndDrops) {
    level("L9", 1, 2);
    installScripts();
    Json::Value answer;
    answer["data"]["id"] = "L9";
    for (int i = 0; i < 12; ++i) {
        Json::Value entry;
        entry["creatID"] = "m" + std::to_string(i);
        entry["round"] = i < 10 ? 1 : 2;
        answer["data"]["info"].append(entry);
        Json::Value drop;
        drop["id"] = "value_money";
        drop["howmuch"] = i;
        answer["data"]["ifwin"][i].append(drop);
    }
    lua_newtable(L);
    LuaUtil::analyticalObject(L, answer);
    lua_setglobal(L, "Answer");
    run("FightManage_enterFightByStr(Answer)");

    EXPECT_EQ(fight->getFightLevelData(FightManage::kEnterLevel), levels[0]);
    EXPECT_EQ(Fight_creatBead::getAllCreatEnemy(), 12);
    EXPECT_EQ(Fight_creatBead::getMaxWave(), 2);
    Array* second = Fight_creatBead::getNowCreatIdArr(2);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->count(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        auto* e = static_cast<Fight_creatBead*>(second->objectAt(k));
        EXPECT_EQ(e->getCreatID(), "m" + std::to_string(10 + k));
        EXPECT_EQ(e->getEntryIndex(), int(10 + k));
        EXPECT_EQ(e->getDropMoneyNum(), int(10 + k));
    }
}

// With roles to load, the battle is handed over once the loads end ("enterFightByEndLoad"), exactly
// once, and never before.
TEST_F(FightManageTest, TheBattleIsBuiltOnceAfterTheRolesHaveLoaded) {
    level("L7", 1, 2);
    installScripts();
    Ref<ModelProBase> player(ModelProBase::create());
    Ref<ModelBase> hero(ModelBase::create());
    hero->setRoleName("ghost_hero");
    setRoleRecord("ghost_hero", "res_type", "2");  // an armature file to load (missing: the load still ends)
    LoaderManager::RoleSources sources;
    sources.currentPlayer = [&]() -> Object* { return player.get(); };
    sources.teamRoles = [&](Object*) { return std::vector<ModelBase*>{hero.get()}; };
    LoaderManager::setRoleSources(sources);
    int built = 0;
    int builtWhenLoaded = -1;
    FightManage::setBattleBuilder([&](FightManage*) { ++built; });
    struct Watch : Object {
        std::function<void()> seen;
        void onLoaded(Object*) { seen(); }
    } watch;
    watch.seen = [&] { builtWhenLoaded = built; };
    EventData::addEventListener(&watch, &Watch::onLoaded, "enterFightByEndLoad");

    Json::Value answer;
    answer["data"]["id"] = "L7";
    fight->enterFight(answer);
    EXPECT_EQ(built, 0) << "nothing is built while the roles load";
    for (int i = 0; i < 120 && LoaderManager::getInstance()->isAnimationLoading(); ++i) {
        ArmatureDataManager::instance().waitForWorker();
        EXPECT_EQ(built, 0);
        stepFrames(1);
    }
    ASSERT_FALSE(LoaderManager::getInstance()->isAnimationLoading());
    stepFrames(3);
    EXPECT_EQ(built, 1);
    EXPECT_GE(builtWhenLoaded, 0) << "the loads ended with the event";
    // A later event of the same name (another load) builds nothing more.
    EventData::dispatchevent("enterFightByEndLoad");
    stepFrames(3);
    EXPECT_EQ(built, 1);
    EventData::removeAllEventListener(&watch);
}

TEST_F(FightManageTest, OperateTypeAndEnterTypeRules) {
    level("T1", 3, 0);  // the timed kind, never played
    level("T2", 3, 2);
    installScripts();
    fight->setIntValueDic("recordOperateType", 2, true);

    Json::Value answer;
    answer["data"]["id"] = "T1";
    fight->enterFight(answer);
    EXPECT_EQ(fight->getOperateType(), 1);
    answer["data"]["id"] = "T2";
    fight->enterFight(answer);
    EXPECT_EQ(fight->getOperateType(), 2);

    // During the tutorial step with index 3 the level is the tutorial battle: a four-row grid.
    FightManage::setGuideStepIndex([] { return 3; });
    GRID_HEIGHT = 3;
    beadOffY = 77;
    run("Calls = {}");
    fight->enterFight(answer);
    EXPECT_EQ(fight->getEnterType(), FightManage::kEnterTutorial);
    EXPECT_EQ(fight->getFightLevelData(FightManage::kEnterTutorial), levels[1]);
    EXPECT_EQ(GRID_HEIGHT, 4);
    EXPECT_EQ(beadOffY, 77) << "only player battles move the beads";
    EXPECT_EQ(calls(), "level:T2 offY:-1 removeUI:UI_Main removeSprites");
    FightManage::setGuideStepIndex([] { return 2; });
    fight->enterFight(answer);
    EXPECT_EQ(fight->getEnterType(), FightManage::kEnterLevel);
}

TEST_F(FightManageTest, FriendBossAndPlayerBattlesUseTheirFixedLevel) {
    level("101010001", 1, 1);
    installScripts();
    fight->initFriendBossFight(30, 5000);
    EXPECT_EQ(fight->getEnterType(), FightManage::kEnterFriendBoss);
    EXPECT_EQ(fight->getFriendBossLevel(), 30);
    EXPECT_EQ(fight->getFriendBossHealth(), 5000);
    EXPECT_EQ(fight->getFightLevelData(FightManage::kEnterFriendBoss), levels[0]);
    EXPECT_FLOAT_EQ(Loop::instance().timeScale(), 1.0f);
    EXPECT_EQ(calls(), "level:101010001 byLevel:-1 removeUI:UI_Main removeSprites");

    for (int type : {FightManage::kEnterPvp, FightManage::kEnterPvp2}) {
        run("Calls = {}");
        GRID_HEIGHT = 3;
        beadOffY = 0;
        fight->initPvPFight("rival", type);
        EXPECT_EQ(fight->getEnterType(), type);
        EXPECT_EQ(fight->getPkTargetID(), "rival");
        EXPECT_EQ(GRID_HEIGHT, 4);
        EXPECT_EQ(beadOffY, 190);
        EXPECT_EQ(fight->getIntValueDic("gameSpeed"), 2);  // "pvpSpeed"
        EXPECT_FLOAT_EQ(Loop::instance().timeScale(), 2.0f);
        EXPECT_EQ(calls(), "level:101010001 offY:-1 removeUI:UI_Main removeSprites");
    }
}

TEST_F(FightManageTest, AMissingLevelIsPassedOnAsNone) {
    installScripts();
    Json::Value answer;
    answer["data"]["id"] = "unknown";
    fight->enterFight(answer);
    EXPECT_EQ(fight->getFightLevelData(FightManage::kEnterLevel), nullptr);
    EXPECT_EQ(fight->getOperateType(), 1);  // the recorded choice
    EXPECT_EQ(fight->getIntValueDic("fightState"), FightManage::kStatePrepared);
    // An answer without data still starts (and reads an empty enemy list).
    fight->enterFight(Json::Value());
    EXPECT_EQ(Fight_creatBead::getMaxWave(), 0);
}

TEST_F(FightManageTest, ScriptsMakeLevelsAndStartBattlesFromTables) {
    run(R"(
        Calls = {}
        function removeUIByName(n) end
        function removeAllLuaSprite() end
        function setFightGridByLevel(v) end
        function addLoad(b) end
        function removeMe(b) end
        Made = {}
        function LevelDataModel_getLevelData(id)
            local l = LevelData:new()
            l:setLevelId(id)
            l:setLevelType(2)
            l:setAllColorWeight(10)
            l:setFen(10)
            object_retain(l)
            Made[#Made + 1] = l
            return l
        end
        FightManage_enterFightByStr({data = {id = "S1", info = {{creatID = "m1", round = 1}, {creatID = "m2", round = 3}}}})
        local fm = FightManage:getInstance()
        Level = fm:getFightLevelData()          -- enter type 1 by default
        LevelId = Level:getLevelId()
        LevelColor = Level:getNowColor()
        fm:setTotalScore(5)                      -- adds by default
        fm:setTotalScore(2)
        Score = fm:getTotalScore()
        fm:setTeshuPro("min", 1, 5, 40)
        Bound = fm:getIntValueDic("min15")
        Fight_creatBead_initFriendBossCreatInfo("boss_9", 1, 2)
    )");
    EXPECT_EQ(globalString("LevelId"), "S1");
    EXPECT_EQ(globalNumber("LevelColor"), 5);
    EXPECT_EQ(globalNumber("Score"), 7);
    EXPECT_EQ(globalNumber("Bound"), 40);
    EXPECT_EQ(FightManage::getInstance()->getTotalScore(), 7);
    LevelData* level = FightManage::getInstance()->getFightLevelData(FightManage::kEnterLevel);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getLevelId(), "S1");
    // The friend's boss table replaced the answer's waves.
    EXPECT_EQ(Fight_creatBead::getMaxWave(), 1);
    ASSERT_NE(Fight_creatBead::getNowCreatIdArr(1), nullptr);
    EXPECT_EQ(static_cast<Fight_creatBead*>(Fight_creatBead::getNowCreatIdArr(1)->objectAt(0))->getCreatID(), "boss_9");

    log.clear();
    run(R"(
        FightManage_enterFightByStr("not a table")
        Fight_creatBead_initFriendBossCreatInfo({})
    )");
    EXPECT_TRUE(log.contains("[LUA ERROR] FightManage_enterFightByStr - arg0 is must to be table"));
    EXPECT_TRUE(log.contains("[LUA ERROR] Fight_creatBead_initFriendBossCreatInfo - arg0 is must to be string"));
    run("for _, l in ipairs(Made) do object_release(l) end");
}

}  // namespace
}  // namespace lune::test
