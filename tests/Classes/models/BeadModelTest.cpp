#include <gtest/gtest.h>

#include <string>

#include "Classes/models/BeadModel.h"
#include "Classes/models/BuffModel.h"
#include "engine/core/AutoreleasePool.h"

namespace {

struct BeadModelTest : ::testing::Test {
    BeadModelTest() { BuffModel::resetGlobalTables(); }
    ~BeadModelTest() override { lune::AutoreleasePool::current().drain(); }
};

std::string partName() {
    static int serial = 0;
    return "beadPart#" + std::to_string(++serial);
}

}  // namespace

TEST_F(BeadModelTest, NewModelValues) {
    BeadModel* m = BeadModel::create();
    EXPECT_EQ(m->getType(), -1);
    EXPECT_EQ(m->getBeadType(), 0);
    EXPECT_EQ(m->getBeadColor(), 0);
    EXPECT_EQ(m->getAttack(), 2);
    EXPECT_EQ(m->getDefense(), 1);
    EXPECT_EQ(m->getMaxHealth(), 10);
    EXPECT_EQ(m->getHealth(), 10);
    EXPECT_EQ(m->getBeadSize(), 1);
    EXPECT_EQ(m->getBeadHeight(), 1);
    EXPECT_EQ(m->getDropRate(), 0);
    EXPECT_EQ(m->getSkillID_1(), "");
    EXPECT_EQ(m->getWeakPoint(), -1);  // the role's defaults hold underneath
    EXPECT_EQ(m->getSkillCursor(), 0);
}

TEST_F(BeadModelTest, ValuesRoundTripThroughTheirAccessors) {
    BeadModel* m = BeadModel::create();
    m->setSkillID_1("sk_1001");
    m->setSkillID_2("sk_2002");
    m->setSkillID_3("");
    m->setDropNums(3);
    m->setDropMoneyNum(-7);
    m->setRoundID(4);
    m->setCanBeHitNum(1588007116);  // the codec's zero sentinel reads back as 0 everywhere
    EXPECT_EQ(m->getSkillID_1(), "sk_1001");
    EXPECT_EQ(m->getSkillID_2(), "sk_2002");
    EXPECT_EQ(m->getSkillID_3(), "");
    EXPECT_EQ(m->getDropNums(), 3);
    EXPECT_EQ(m->getDropMoneyNum(), -7);
    EXPECT_EQ(m->getRoundID(), 4);
    EXPECT_EQ(m->getCanBeHitNum(), 0);
}

TEST_F(BeadModelTest, MonsterLevelSetsHealthAndGrowsAttackAndDefence) {
    BeadModel* m = BeadModel::create();
    m->setHealthInit(50);
    m->setHealthGrow(10);
    m->setAttackInit(5);
    m->setAttackGrow(3);
    m->setDefenseInit(4);
    m->setDefenseGrow(2);
    m->setMonsterLevel(1);
    EXPECT_EQ(m->getMyLevel(), 1);
    EXPECT_EQ(m->getMaxHealth(), 60);
    EXPECT_EQ(m->getHealth(), 60);
    EXPECT_EQ(m->getAttack(), 2 + 5 + 3);
    EXPECT_EQ(m->getDefense(), 1 + 4 + 2);
    // A second level adds again on top of what is there; health is set, not added.
    m->setHealth(-20, false);
    m->setMonsterLevel(2);
    EXPECT_EQ(m->getMaxHealth(), 70);
    EXPECT_EQ(m->getHealth(), 70);
    EXPECT_EQ(m->getAttack(), 10 + 5 + 6);
    EXPECT_EQ(m->getDefense(), 7 + 4 + 4);
}

TEST_F(BeadModelTest, HeroRoleBecomesABeadModelWithItsEffectiveNumbers) {
    const std::string part = partName();
    ModelBase::addProPart(part);
    RoleModel* role = RoleModel::create();
    role->setMyID("hero_7");
    role->setMyKemuId("old_kemu");
    role->setShowName("Ash");
    role->setZhiye(4);
    role->setMyAreaID(2);
    role->setRoleName("archer");
    role->setIntValueDic("camp", 1, true);
    role->setBeadColor(3);
    role->setMaxHealth(200, true);
    role->setAddProNum(part, ModelBase::kProMaxHealth, 10.0f, true);  // 220 effective
    role->setHealth(15, true);
    role->setAttack(40, true);
    role->setProNumValue(ModelBase::kProAttack, 5, true);  // 45 effective
    role->setDefense(9, true);
    role->setRecover(12, true);
    role->setBaseProNumValue(ModelBase::kProCritical, 33, true);
    role->setBaseProNumValue(ModelBase::kProLifestealScale, 80, true);
    auto* sp = ModelProBase::create();
    auto* front = ModelProBase::create();
    auto* normal = ModelProBase::create();
    role->setObjValueDic(RoleModel::kSpSkillKey, sp);
    role->setObjValueDic(RoleModel::kFrontSkillKey, front);
    role->setSkillData(normal);

    BeadModel* m = BeadModel::creatBeadModelByRoleMode(role);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getMyKemuId(), "hero_7");
    EXPECT_EQ(m->getMyID(), "hero_7");
    EXPECT_EQ(m->getShowName(), "Ash");
    EXPECT_EQ(m->getZhiye(), 4);
    EXPECT_EQ(m->getMyAreaID(), 2);
    EXPECT_EQ(m->getRoleName(), "archer");
    EXPECT_EQ(m->getBeadColor(), 3);
    EXPECT_EQ(m->getIntValueDic("camp"), 1);
    EXPECT_EQ(m->getType(), 0);  // the role's keyed values replace the bead model's own
    EXPECT_EQ(m->getMaxHealth(), 220);
    EXPECT_EQ(m->getHealth(), 220);
    EXPECT_EQ(m->getAttack(), 45);  // the bonus is folded into the base, not counted twice
    EXPECT_EQ(m->getDefense(), 9);
    EXPECT_EQ(m->getRecover(), 12);
    EXPECT_EQ(m->getBaseProNumValue(ModelBase::kProCritical), 33);
    EXPECT_EQ(m->getBaseProNumValue(ModelBase::kProLifestealScale), 80);
    EXPECT_EQ(m->getBeadSize(), 1);
    EXPECT_EQ(m->getObjValueDic(RoleModel::kSpSkillKey), sp);
    EXPECT_EQ(m->getObjValueDic(RoleModel::kFrontSkillKey), front);
    EXPECT_EQ(m->getSkillData(), nullptr);

    // The copy is its own: changing it leaves the role alone.
    m->setIntValueDic("camp", 2, true);
    m->setHealth(-100, false);
    EXPECT_EQ(role->getIntValueDic("camp"), 1);
    EXPECT_EQ(role->getHealth(), 15);
    EXPECT_EQ(BeadModel::creatBeadModelByRoleMode(nullptr), nullptr);
}
