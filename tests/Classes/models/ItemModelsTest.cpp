// The small models of the account: items, friends and Aurin units.
#include <gtest/gtest.h>

#include "Classes/models/AurinModel.h"
#include "Classes/models/BuffModel.h"
#include "Classes/models/FriendModel.h"
#include "Classes/models/PropModel.h"
#include "engine/core/AutoreleasePool.h"

namespace {
// Clears the global buff tables first, since entries left there would feed into the effective
// values read below. The tests do not release what create() returns; the pool is drained when each
// test ends.
struct ItemModelsTest : ::testing::Test {
    ItemModelsTest() { BuffModel::resetGlobalTables(); }
    ~ItemModelsTest() override { lune::AutoreleasePool::current().drain(); }
};
}  // namespace

TEST_F(ItemModelsTest, ItemNumbersGrowWithLevel) {
    PropModel* p = PropModel::create();
    EXPECT_EQ(p->getType(), 2);
    EXPECT_EQ(p->getQuality(), 1);
    EXPECT_EQ(p->getHaveHufa(), "");
    EXPECT_EQ(p->stringValueMap().count("owner"), 1u);  // stored, as the encoded empty text
    // The two listed properties are the ones updateEQuipePro recalculates from start value and
    // growth.
    p->setProType(ModelBase::kProAttack);
    p->setProType(ModelBase::kProMaxHealth);
    p->setStartPro(ModelBase::kProAttack, 10);
    p->setUpPro(ModelBase::kProAttack, 4);
    p->setStartPro(ModelBase::kProMaxHealth, 100);
    p->setUpPro(ModelBase::kProMaxHealth, 25);
    p->setStartPro(ModelBase::kProDefense, 50);  // not in the list: untouched
    p->setDefense(3, true);
    p->setMyLevel(1);
    // The result is start + growth * level: 10 + 4 * 1 = 14 and 100 + 25 * 1 = 125.
    p->updateEQuipePro();
    EXPECT_EQ(p->getAttack(), 14);
    EXPECT_EQ(p->getMaxHealth(), 125);
    p->setMyLevel(5);
    // Level 5 gives 10 + 4 * 5 = 30. The sum begins at the start value again, not at the 14 from
    // before, so repeated updates do not pile up.
    p->updateEQuipePro();
    EXPECT_EQ(p->getAttack(), 30);
    EXPECT_EQ(p->getMaxHealth(), 225);
    EXPECT_EQ(p->getDefense(), 3);
    p->setEquipID("eq_1");
    p->setHaveHufa("hero_2");
    p->setPartNum(3);
    EXPECT_EQ(p->getEquipID(), "eq_1");
    EXPECT_EQ(p->getHaveHufa(), "hero_2");
    EXPECT_EQ(p->getIntValueDic("partNum"), 3);
}

TEST_F(ItemModelsTest, FriendSumsOverItsRoles) {
    FriendModel* f = FriendModel::create();
    EXPECT_EQ(f->getAttack(), 0);
    // The roles add up to 10 + 15 attack, 100 + 150 maximum health and 2 + 3 recovery. The array
    // added afterwards is skipped by the sums.
    for (int attack : {10, 15}) {
        RoleModel* r = RoleModel::create();
        r->setAttack(attack, true);
        r->setMaxHealth(attack * 10, true);
        r->setRecover(attack / 5, true);
        f->getMyMainHufaArr()->addObject(r);
    }
    f->getMyMainHufaArr()->addObject(LuaArray::create());  // not a role
    EXPECT_EQ(f->getAttack(), 25);
    EXPECT_EQ(f->getMaxHealth(), 250);
    EXPECT_EQ(f->getRecover(), 5);
    f->setUserId("friend_1");
    f->setName("Wren");
    f->setLevel(12);
    f->setFriendState(2);
    EXPECT_EQ(f->getUserId(), "friend_1");
    EXPECT_EQ(f->getName(), "Wren");
    EXPECT_EQ(f->getLevel(), 12);
    EXPECT_EQ(f->getFriendState(), 2);
}

TEST_F(ItemModelsTest, AurinUnitValues) {
    AurinModel* a = AurinModel::create();
    EXPECT_EQ(a->getType(), -2);
    EXPECT_EQ(a->getWeakPoint(), -1);  // a role underneath
    EXPECT_FALSE(a->getIsActively());
    EXPECT_FALSE(a->getInFight());
    ASSERT_NE(a->getTianfuSkill(), nullptr);
    ASSERT_NE(a->getAurinSkill(), nullptr);
    // Two separate skill objects are needed, otherwise a change to one would show in the other.
    EXPECT_NE(a->getTianfuSkill(), a->getAurinSkill());
    a->setIsActively(true);
    a->setInFight(true);
    a->setAttPro(30);
    a->setHpPro(45);
    a->setActiveLevel(3);
    a->setActiveItemId("item_77");
    a->setActiveItemCount(5);
    EXPECT_TRUE(a->getIsActively());
    EXPECT_TRUE(a->getInFight());
    EXPECT_EQ(a->getAttPro(), 30);
    EXPECT_EQ(a->getHpPro(), 45);
    EXPECT_EQ(a->getActiveLevel(), 3);
    EXPECT_EQ(a->getActiveItemId(), "item_77");
    EXPECT_EQ(a->getActiveItemCount(), 5);
}
