#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Classes/combat/CombatFixture.h"

using lune::test::CombatFixture;
using lune::test::FakeBead;

namespace {

struct GlobalBuffs : CombatFixture {
    // `percent` is the change and not the factor: 20 makes a property read 120, since an untouched
    // one reads 100. Passing 0 for `rounds` makes the buff endless.
    static BuffModel* globalBuff(const std::string& targets, int camp, int pro, int add, float percent, int rounds) {
        lune::Ref<SkillData> s(skill(SkillData::kGlobalBuff, targets, camp));
        s->addTypeDicPushBack(pro);
        s->setAddValue(pro, add);
        s->setAddValuePercent(pro, percent);
        s->setAffectRound(rounds, true);
        return Fight_skill::creatBuffModel(s.get());
    }
};

}  // namespace

// The bonus is found by class when a property is read, not copied into the roles at the time of
// casting. The two rounds are then followed down to expiry: 2, 1, 0.
TEST_F(GlobalBuffs, ReachEveryBeadOfTheClassPresentOrFuture) {
    lune::Ref<RoleModel> blue(role(1, 2, 1, 1));
    lune::Ref<RoleModel> red(role(1, 1, 1, 1));
    lune::Ref<RoleModel> blueOtherSide(role(1, 2, 1, 2));
    lune::Ref<RoleModel> blueMonster(role(4, 2, 0, 1));
    // A skill of type 5: blue heroes of camp 1, attack +20 % for 2 rounds.
    lune::Ref<SkillData> s(skill(SkillData::kGlobalBuff, "3", 1));
    s->addTypeDicPushBack(1);
    s->setAddValuePercent(1, 20.0f);
    s->setAffectRound(2, true);
    EXPECT_FLOAT_EQ(Fight_skill::useSkill(s.get(), nullptr, 1), 1.0f);
    // Created after the skill was used, yet it must show the bonus as well.
    lune::Ref<RoleModel> later(role(1, 2, 4, 1));
    EXPECT_FLOAT_EQ(blue->getProNum(1), 120.0f);
    EXPECT_FLOAT_EQ(later->getProNum(1), 120.0f);
    EXPECT_EQ(later->getAttack(), 120);
    // Each of these misses the target by one trait that matters: colour, camp or bead type.
    for (RoleModel* other : {red.get(), blueOtherSide.get(), blueMonster.get()}) EXPECT_FLOAT_EQ(other->getProNum(1), 100.0f);
    EXPECT_EQ(BuffModel::getGlobalBuffHuiheNumValue(1, 2, 1, 0, 1, 1), 2);
    BuffModel::runGlobalBuff();
    EXPECT_TRUE(log.hasLine("all globalBuffArr nums is  1"));
    EXPECT_EQ(BuffModel::getGlobalBuffHuiheNumValue(1, 2, 1, 0, 1, 1), 1);
    EXPECT_FLOAT_EQ(blue->getProNum(1), 120.0f);
    BuffModel::runGlobalBuff();
    EXPECT_FLOAT_EQ(blue->getProNum(1), 100.0f);
    EXPECT_EQ(BuffModel::getGlobalBuffHuiheNumValue(1, 2, 1, 0, 1, 1), 0);
    EXPECT_EQ(BuffModel::globalBuffArr()->count(), 0);
}

TEST_F(GlobalBuffs, TargetsAsTheRecordsSay) {
    struct Case {
        const char* targets;
        int camp;
        int pro, add;
        // bead type, colour, job, area, camp of a model that gains `gained`, and one that gains nothing
        int gains[5], not_[5];
        // A type-wide record counts again for each 0 colour, job or area of the reader.
        int gained;
    };
    const Case cases[] = {
        {"1", 1, 2, 9, {4, 3, 0, 0, 2}, {1, 3, 1, 0, 2}, 27},   // every monster (no job, no area: three times)
        {"12", 2, 2, 9, {1, 4, 5, 7, 2}, {1, 4, 5, 7, 1}, 9},   // the side's heroes
        {"6", 1, 4, 3, {3, 5, 0, 0, 1}, {1, 5, 0, 0, 1}, 9},    // heal beads (no job, no area)
        {"9", 1, 2, 6, {1, 1, 3, 0, 1}, {1, 1, 2, 0, 1}, 6},    // job 3
        {"22", 1, 2, 6, {1, 1, 3, 2, 1}, {1, 1, 3, 1, 1}, 6},   // area 2
        {"0", 1, 2, 5, {0, 0, 0, 0, 1}, {0, 0, 0, 0, 2}, 20},   // the side's player model (four times)
        {"12", 1, 3, 50, {0, 0, 0, 0, 1}, {1, 1, 1, 1, 1}, 200}, // maximum health: always the side
    };
    for (const Case& c : cases) {
        lune::Ref<BuffModel> b(globalBuff(c.targets, c.camp, c.pro, c.add, 0.0f, 3));
        BuffModel::addGlobalBuff(b.get());
        auto gain = [&](const int* k) {
            return BuffModel::getGlobalProNumValue(k[0], k[1], k[2], k[3], k[4], c.pro);
        };
        EXPECT_EQ(gain(c.gains), c.gained) << c.targets << " pro " << c.pro;
        EXPECT_EQ(gain(c.not_), 0) << c.targets << " pro " << c.pro;
        BuffModel::deleteGlobalBuff(b.get());
        EXPECT_EQ(gain(c.gains), 0) << c.targets;
    }
}

TEST_F(GlobalBuffs, EndlessOnesStayUntilTheBattleEnds) {
    lune::Ref<RoleModel> hero(role(1, 3, 2, 1));
    lune::Ref<BuffModel> stun(globalBuff("12", 1, 17, 0, 0.0f, 0));
    lune::Ref<BuffModel> shell(globalBuff("12", 1, 2, 25, 10.0f, 0));
    BuffModel::addGlobalBuff(stun.get());
    BuffModel::addGlobalBuff(stun.get());  // once only
    BuffModel::addGlobalBuff(shell.get());
    EXPECT_EQ(BuffModel::getGlobalBuffHuiheNumValue(1, 3, 2, 1, 1, 17), BuffModel::kEndless);
    for (int i = 0; i < 3; ++i) BuffModel::runGlobalBuff();
    EXPECT_EQ(BuffModel::getGlobalBuffHuiheNumValue(1, 3, 2, 1, 1, 17), BuffModel::kEndless - 3);
    // The hero has no area: the heroes' entry counts twice for it.
    EXPECT_EQ(hero->getProNumValue(2), 50);
    EXPECT_EQ(BuffModel::globalBuffArr()->count(), 2);
    BuffModel::cleanAllGlobalBuff();
    EXPECT_EQ(BuffModel::globalBuffArr()->count(), 0);
    EXPECT_TRUE(BuffModel::globalPercentTable().empty());
    EXPECT_TRUE(BuffModel::globalValueTable().empty());
    EXPECT_TRUE(BuffModel::globalRoundTable().empty());
    EXPECT_EQ(hero->getProNumValue(2), 0);
    EXPECT_FLOAT_EQ(hero->getProNum(2), 100.0f);
}

// After two runs the count stands at kEndless - 2. Deleting must take back what is left, because
// subtracting the full kEndless would leave -2 behind.
TEST_F(GlobalBuffs, TakenBackWholeWhetherItRanOrNot) {
    for (int runs : {0, 2}) {
        lune::Ref<BuffModel> b(globalBuff("12", 1, 20, 0, 0.0f, 0));
        BuffModel::addGlobalBuff(b.get());
        for (int i = 0; i < runs; ++i) BuffModel::runOneGlobalBuff(b.get());
        BuffModel::deleteGlobalBuff(b.get());
        EXPECT_EQ(BuffModel::getGlobalBuffHuiheNumValue(1, 0, 0, 0, 1, 20), 0) << runs;
        BuffModel::deleteGlobalBuff(b.get());  // a second delete takes nothing more back
        EXPECT_EQ(BuffModel::getGlobalBuffHuiheNumValue(1, 0, 0, 0, 1, 20), 0) << runs;
    }
}

TEST_F(GlobalBuffs, EffectOnEveryBeadItReaches) {
    addBead(role(1, 2, 1, 1));
    addBead(role(1, 1, 1, 1));
    addBead(role(1, 2, 1, 1));
    lune::Ref<BuffModel> b(globalBuff("3", 1, 1, 0, 10.0f, 1));
    // Must be set before the buff is added, as adding is what asks the stage for the effects. Only
    // the two blue beads, 0 and 2, get one.
    b->setStringInfoDic("beishifang_texiao", "eff_blue_head");
    BuffModel::addGlobalBuff(b.get());
    EXPECT_EQ(stage.calls, (std::vector<std::string>{"effect bead0 eff_blue_head moved", "effect bead2 eff_blue_head moved"}));
}

// Two changes are expected from a buff of one round: one when it is added and one when the run
// ends it.
TEST_F(GlobalBuffs, MaximumHealthAnnouncesTheChange) {
    int changes = 0;
    lune::Ref<lune::Object> watcher(new lune::Object());
    watcher->release();
    EventData::addEventListener(watcher.get(), [&changes](lune::Object*) { ++changes; }, "changeHealth");
    lune::Ref<BuffModel> b(globalBuff("12", 1, 3, 100, 0.0f, 1));
    BuffModel::addGlobalBuff(b.get());
    BuffModel::runGlobalBuff();
    EXPECT_EQ(changes, 2);
    // The listener holds a reference to the local counter, so it must be gone before this function
    // returns.
    EventData::removeAllEventListener(watcher.get());
}
