#include <gtest/gtest.h>

#include <string>

#include "Classes/combat/BuffControl.h"
#include "Classes/combat/Fight_skill.h"
#include "Classes/combat/SkillData.h"
#include "Classes/models/AurinModel.h"
#include "Classes/models/BuffModel.h"
#include "Classes/models/PlayerModel.h"
#include "Classes/script/EventData.h"
#include "engine/core/AutoreleasePool.h"
#include "tests/Classes/battle/BoardFixture.h"

namespace {

using lune::test::BoardFixture;

struct SideSkills : BoardFixture {
    // The skill is released on return, so callers hold only the buff. The buff adds to property
    // type 1, which the tests read with getProNumValue(1).
    static BuffModel* attackBuff(int add, int cleanType) {
        lune::Ref<SkillData> s(SkillData::create());
        s->setSkillType(SkillData::kGiveBuff);
        s->addTypeDicPushBack(1);
        s->setAddValue(1, add);
        s->setAffectRound(5, true);
        s->setIntValueDic("buffCleanType", cleanType, true);
        return Fight_skill::creatBuffModel(s.get());
    }
};

}  // namespace

TEST_F(SideSkills, BattleStartAndEndOfTheSquadsSkills) {
    lune::Ref<PlayerModel> player(PlayerModel::create());
    LuaDictionary* squad = LuaDictionary::create();
    RoleModel* first = makeRole("h1", 10, 100, 0);
    RoleModel* second = makeRole("h2", 10, 100, 1);
    squad->setObject(first, 1);
    squad->setObject(second, 2);
    // The side below is built from squadOf(2), while the checks read these heroes, so
    // initFightData has to reach them through the player.
    player->setHuobanInfo(squad);
    // A buff left from an earlier battle goes.
    BuffControl::addBuff(first, attackBuff(7, 0));
    // Proves the leftover buff is in force; otherwise the 0 expected after initFightData would
    // mean nothing.
    ASSERT_EQ(first->getProNumValue(1), 7);
    SkillData* normal = SkillData::create();
    normal->setSkillCD(2, true);
    first->setSkillData(normal);
    // A leader skill for the whole battle: all heroes of the side +3 attack, never running out.
    SkillData* lead = SkillData::create();
    lead->setAffectRound(SkillData::kFreeRound, true);
    lead->setSkillRandom(100, true);
    // The array has to exist before getMySkillArr() can take the nested skill.
    lead->creatMySkillArr();
    SkillData* global = SkillData::create();
    global->setSkillType(SkillData::kGlobalBuff);
    Fight_skill::initSkillTargetByStr(global, "12");
    global->addTypeDicPushBack(2);
    global->setAddValue(2, 3);
    lead->getMySkillArr()->addObject(global);
    first->setLeadSkillData(lead);

    FightPlayerData* side = FightPlayerData::creatFightPlayerDataWithRoles(player.get(), squadOf(2), 1);
    ASSERT_NE(side, nullptr);
    side->initFightData();
    EXPECT_EQ(first->getProNumValue(1), 0);
    EXPECT_EQ(first->getBuffArr()->count(), 0);
    EXPECT_TRUE(normal->getInFight());
    EXPECT_TRUE(normal->getCdIng());
    EXPECT_EQ(normal->getMyRoleOwner(), first);
    // The 3 is the value given to type 2 above, so initFightData has started the skill nested in
    // the leader skill.
    EXPECT_EQ(BuffModel::getGlobalProNumValue(1, 2, 3, 4, 1, 2), 3);
    // The cooldown is 2, so two round changes make the skill ready.
    EventData::dispatchevent("changeround");
    EventData::dispatchevent("changeround");
    EXPECT_FALSE(normal->getCdIng());
    side->outFightData();
    EXPECT_FALSE(normal->getInFight());
    BuffModel::cleanAllGlobalBuff();
    EXPECT_EQ(BuffModel::getGlobalProNumValue(1, 2, 3, 4, 1, 2), 0);
}

// An activated Aurin in the battle uses its talent skills at battle start: the battle finds it under
// the player's "allAurinList", and only there.
TEST_F(SideSkills, TheBattlesAurinsAreThoseUnderAllAurinList) {
    struct Case {
        const char* name;
        bool inAllAurinList, inOwnList;
        int attackAdded;
    };
    for (const Case& c : {Case{"under allAurinList", true, false, 4}, Case{"in the player's own list only", false, true, 0}}) {
        SCOPED_TRACE(c.name);
        lune::Ref<PlayerModel> player(PlayerModel::create());
        LuaDictionary* squad = LuaDictionary::create();
        RoleModel* first = makeRole("h1", 10, 100, 0);
        squad->setObject(first, 1);
        player->setHuobanInfo(squad);
        AurinModel* aurin = AurinModel::create();
        aurin->setIsActively(true);
        aurin->setInFight(true);
        SkillData* talent = SkillData::create();
        talent->setAffectRound(SkillData::kFreeRound, true);
        talent->setSkillRandom(100, true);
        talent->creatMySkillArr();
        SkillData* global = SkillData::create();
        global->setSkillType(SkillData::kGlobalBuff);
        Fight_skill::initSkillTargetByStr(global, "12");
        global->addTypeDicPushBack(1);
        global->setAddValue(1, 4);
        talent->getMySkillArr()->addObject(global);
        aurin->getTianfuSkill()->addObject(talent);
        if (c.inOwnList) player->getAurinList()->addObject(aurin);
        if (c.inAllAurinList) {
            LuaArray* all = LuaArray::create();
            all->addObject(aurin);
            player->setArrayValueDic("allAurinList", all);
        }
        FightPlayerData* side = FightPlayerData::creatFightPlayerDataWithRoles(player.get(), squadOf(1), 1);
        ASSERT_NE(side, nullptr);
        side->initFightData();
        EXPECT_EQ(BuffModel::getGlobalProNumValue(1, 2, 3, 4, 1, 1), c.attackAdded);
        side->outFightData();
        BuffModel::cleanAllGlobalBuff();
    }
}

TEST_F(SideSkills, WaveEndCleansTheBeadModelsWaveBuffs) {
    FightPlayerData* side = makeSide(1, 2);
    ASSERT_NE(side, nullptr);
    Bead* bead = placeBead(side, 0, 0, 1, 2);
    BeadModel* model = bead->getBeadModel();
    side->getBeadModelDic()->setObject(model, 0);
    BuffControl::addBuff(model, attackBuff(5, BuffControl::kCleanByWave));
    BuffControl::addBuff(model, attackBuff(9, BuffControl::kCleanByDeath));
    // Both buffs add up: 5 + 9 = 14. Wave cleaning takes the 5 and leaves the 9.
    ASSERT_EQ(model->getProNumValue(1), 14);
    side->cleanBuffByWave();
    EXPECT_EQ(model->getProNumValue(1), 9);
    EXPECT_EQ(model->getBuffArr()->count(), 1);
}

TEST_F(SideSkills, MonsterModelsRunTheirBuffsInTheEnemyPhase) {
    FightPlayerData* side = makeSide(1, 1);
    ASSERT_NE(side, nullptr);
    Bead* monster = placeBead(side, 0, 0, 4, 1);
    BeadModel* model = monster->getBeadModel();
    lune::Ref<SkillData> s(SkillData::create());
    s->setSkillType(SkillData::kGiveBuff);
    s->addTypeDicPushBack(17);
    s->setAffectRound(1, true);
    BuffControl::addBuff(model, Fight_skill::creatBuffModel(s.get()));
    ASSERT_EQ(model->getBuffHuiheNumValue(17), 1);
    EXPECT_FALSE(monster->checkCanAttack());
    // The buff has one round left; this event uses it up, which removes the buff and lets the
    // monster attack again.
    EventData::dispatchevent("enemy_run_buff");
    EXPECT_EQ(model->getBuffHuiheNumValue(17), 0);
    EXPECT_TRUE(monster->checkCanAttack());
    EXPECT_EQ(model->getBuffArr()->count(), 0);
}

TEST_F(SideSkills, ANewBeadOwnsItsRolesSkillsReadyAndShowsItsBuffs) {
    // The fourth weight, healing, is 0, so a hero bead is drawn.
    setColourWeights(25, 25, 25, 0, 100);
    FightPlayerData* side = makeSide(1, 12);
    ASSERT_NE(side, nullptr);
    LuaArray* roles = side->getFightRoleArr();
    lune::Ref<SkillData> sp(SkillData::create());
    sp->setSkillCD(3, true);
    sp->setCDIng(true);
    // The bead's role is drawn at random, so every role carries the same skill.
    for (int i = 0; i < roles->count(); ++i) side->getRoleAt(i)->setObjValueDic(RoleModel::kSpSkillKey, sp.get());
    Bead* bead = Bead::creatMe(1);
    ASSERT_NE(bead, nullptr);
    EXPECT_EQ(sp->getMyOwner(), bead);
    EXPECT_FALSE(sp->getCdIng());
    EXPECT_EQ(sp->getCurrentCD(), 3);
    EXPECT_EQ(bead->getBeadModel()->getObjValueDic(RoleModel::kSpSkillKey), sp.get());
    // The skill outlives the bead and forgets it.
    lune::AutoreleasePool::current().drain();
    // Draining frees the bead while the Ref keeps the skill; an owner pointer left set would
    // dangle.
    EXPECT_EQ(sp->getMyOwner(), nullptr);
}
