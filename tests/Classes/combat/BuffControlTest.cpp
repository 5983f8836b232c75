#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/combat/BuffControl.h"
#include "tests/Classes/combat/CombatFixture.h"

using lune::test::CombatFixture;
using lune::test::FakeBead;

namespace {

// Adds a short way to make one-kind buffs and an optional counter of health events. The event
// callback captures the fixture, so the listener has to be unregistered before the fixture goes
// away.
struct Buffs : CombatFixture {
    // A buff as a skill of type 3 gives it.
    static BuffModel* buff(int pro, int add, float percent, int rounds, int cleanType = 0) {
        lune::Ref<SkillData> s(skill(SkillData::kGiveBuff, "12"));
        s->addTypeDicPushBack(pro);
        s->setAddValue(pro, add);
        s->setAddValuePercent(pro, percent);
        s->setAffectRound(rounds, true);
        s->setIntValueDic("buffCleanType", cleanType, true);
        // The skill is released when this returns, so the buff must carry its own copy of what it
        // needs.
        return Fight_skill::creatBuffModel(s.get());
    }
    int changes = 0;
    lune::Ref<lune::Object> listener;
    void countHealthChanges() {
        listener = new lune::Object();
        // The Ref holds its own count, so the one from new is dropped here; otherwise the object
        // would outlive the fixture.
        listener->release();
        EventData::addEventListener(listener.get(), [this](lune::Object*) { ++changes; }, "changeHealth");
    }
    void TearDown() override {
        // The listener is set only in tests that called countHealthChanges, hence the check. It
        // goes before the base teardown, while the captured fixture is still whole.
        if (listener.get()) EventData::removeAllEventListener(listener.get());
        CombatFixture::TearDown();
    }
};

}  // namespace

// Each row gets a fresh role, so no kind can hide the leftovers of another. The buff is added,
// read, deleted and read again; neutral means 100 for the percent and 0 for the value and the
// round state.
TEST_F(Buffs, EachKindOnTheNumbers) {
    struct Case {
        int pro, add;
        float percent;
        int rounds;
        // A scale around 100 to which the buff's percent is added: -50 gives 50, 5.5 gives 105.5.
        float proNum;  // getProNum(pro) while applied
        int proValue;  // getProNumValue(pro) while applied
        // Equals the rounds of the buff, except that 0 rounds stands for no end and reads as
        // kEndless.
        int state;     // round state while applied
    };
    const Case cases[] = {
        {1, 0, 20.0f, 2, 120.0f, 0, 2},    // attack +20 %
        {2, 15, 0.0f, 3, 100.0f, 15, 3},   // defence +15
        {4, -10, -50.0f, 1, 50.0f, -10, 1},
        {5, 7, 0.0f, 2, 100.0f, 7, 2},     // hit rating
        {10, 0, 5.5f, 2, 105.5f, 0, 2},
        {17, 0, 0.0f, 2, 100.0f, 0, 2},    // stun: a round state only
        {19, 0, 0.0f, 0, 100.0f, 0, BuffModel::kEndless},
        {20, 0, 0.0f, 4, 100.0f, 0, 4},
        {22, 12, 0.0f, 1, 100.0f, 12, 1},  // a combat property of the damage steps
        {31, 0, -40.0f, 2, 60.0f, 0, 2},   // life steal scale
    };
    for (const Case& c : cases) {
        lune::Ref<RoleModel> r(role(1, 1, 1, 1));
        // Read before the buff is added, as the base for the attack check below.
        const int attack = r->getAttack();
        lune::Ref<BuffModel> b(buff(c.pro, c.add, c.percent, c.rounds));
        ASSERT_TRUE(BuffControl::addBuff(r.get(), b.get())) << c.pro;
        EXPECT_FLOAT_EQ(r->getProNum(c.pro), c.proNum) << c.pro;
        EXPECT_EQ(r->getProNumValue(c.pro), c.proValue) << c.pro;
        EXPECT_EQ(r->getBuffHuiheNumValue(c.pro), c.state) << c.pro;
        if (c.pro == 1) {
            // Multiplies before dividing because these are integers: 105 gives 12600 / 100 = 126,
            // while 120 / 100 first would give 1 and lose the bonus.
            EXPECT_EQ(r->getAttack(), attack * 120 / 100);
        }
        BuffControl::deleteBuff(r.get(), b.get());
        EXPECT_FLOAT_EQ(r->getProNum(c.pro), 100.0f) << c.pro;
        EXPECT_EQ(r->getProNumValue(c.pro), 0) << c.pro;
        EXPECT_EQ(r->getBuffHuiheNumValue(c.pro), 0) << c.pro;
        EXPECT_EQ(r->getBuffArr()->count(), 0);
        EXPECT_FALSE(b->getApplied());
    }
}

// A buff of 2 rounds keeps its full strength until the run that brings its state to 0: the state
// goes 2, 1, 0 while the percent goes 120, 120, 100.
TEST_F(Buffs, RunsOutAfterItsRounds) {
    lune::Ref<RoleModel> r(role(1, 1, 1, 1));
    lune::Ref<BuffModel> b(buff(1, 0, 20.0f, 2));
    BuffControl::addBuff(r.get(), b.get());
    // Had the second call counted, the percent below would start at 140 instead of 120.
    EXPECT_FALSE(BuffControl::addBuff(r.get(), b.get()));  // applied once
    // Both lists start with the reading before any run, so two runs give three entries.
    std::vector<int> states{r->getBuffHuiheNumValue(1)};
    std::vector<float> attack{r->getProNum(1)};
    for (int i = 0; i < 2; ++i) {
        BuffControl::runBuffByType(r.get(), 1);
        states.push_back(r->getBuffHuiheNumValue(1));
        attack.push_back(r->getProNum(1));
    }
    EXPECT_EQ(states, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(attack, (std::vector<float>{120.0f, 120.0f, 100.0f}));
    EXPECT_EQ(r->getBuffArr()->count(), 0);
    // Only the role's own bead type runs its buffs.
    lune::Ref<BuffModel> c(buff(1, 0, 20.0f, 1));
    BuffControl::addBuff(r.get(), c.get());
    BuffControl::runBuffByType(r.get(), 4);
    EXPECT_EQ(r->getBuffArr()->count(), 1);
    // Without an argument the model uses its own type, so the one round left is used up and the
    // buff goes.
    r->runBuffByType();
    EXPECT_EQ(r->getBuffArr()->count(), 0);
}

// Each run still lowers the round state of an endless buff by one. Cleaning must therefore take
// back what is left, not the starting amount: after 3 runs, subtracting the whole kEndless would
// leave -3.
TEST_F(Buffs, EndlessUntilCleanedAndTakenBackWhole) {
    for (int runs : {0, 1, 3}) {
        lune::Ref<RoleModel> r(role(1, 1, 1, 1));
        lune::Ref<BuffModel> b(buff(17, 0, 0.0f, 0));
        BuffControl::addBuff(r.get(), b.get());
        EXPECT_EQ(r->getBuffHuiheNumValue(17), BuffModel::kEndless);
        for (int i = 0; i < runs; ++i) BuffControl::runOneBuff(r.get(), b.get());
        EXPECT_EQ(r->getBuffHuiheNumValue(17), BuffModel::kEndless - runs);
        EXPECT_EQ(r->getBuffArr()->count(), 1) << "never runs out";
        BuffControl::cleanBuffByType(r.get(), 17);
        EXPECT_EQ(r->getBuffHuiheNumValue(17), 0) << runs << " runs";
    }
}

// A round state for kind 18 makes the role refuse harmful buffs, and a refused buff must not enter
// the array.
TEST_F(Buffs, GuardedRoleRefusesHarmfulBuffs) {
    struct Case {
        int pro, add;
        float percent;
        bool accepted;
    };
    // For kind 2 a negative value or a negative percent is enough to be refused. Kinds 17, 19, 20
    // and 21 are refused with no amount at all, and 14 even with +50. A negative 22 still gets
    // through.
    const Case cases[] = {
        {1, 0, 20.0f, true},   {2, -5, 0.0f, false}, {2, 0, -10.0f, false}, {17, 0, 0.0f, false},
        {14, 50, 0.0f, false}, {19, 0, 0.0f, false}, {20, 0, 0.0f, false},  {21, 0, 0.0f, false},
        {18, 0, 0.0f, true},   {22, -5, 0.0f, true}, {3, 100, 0.0f, true},
    };
    for (const Case& c : cases) {
        lune::Ref<RoleModel> r(role(1, 1, 1, 1));
        // Set directly rather than through a buff, so the array starts empty and its count below
        // speaks only for the buff under test.
        r->setBuffHuiheNumValue(18, 2, true);
        lune::Ref<BuffModel> b(buff(c.pro, c.add, c.percent, 2));
        EXPECT_EQ(BuffControl::addBuff(r.get(), b.get()), c.accepted) << c.pro;
        EXPECT_EQ(r->getBuffArr()->count(), c.accepted ? 1 : 0);
    }
}

TEST_F(Buffs, SpecialTextsConfigureDefencesAndAreNotKept) {
    lune::Ref<RoleModel> r(role(4, 1, 0, 2));
    lune::Ref<SkillData> s(skill(SkillData::kGiveBuff, "12"));
    s->addTypeDicPushBack(1);
    s->setAddValuePercent(1, 50.0f);
    s->addTypeDicPushBack(101);
    s->setEnmeyTeyou("40_23");
    s->setAffectRound(2, true);
    lune::Ref<BuffModel> b(Fight_skill::creatBuffModel(s.get()));
    EXPECT_FALSE(BuffControl::addBuff(r.get(), b.get()));
    EXPECT_EQ(r->getShildColorCount(), 2);
    EXPECT_EQ(r->getShildRate(), 40);
    EXPECT_EQ(r->getBuffArr()->count(), 0);
    // Properties are applied in ascending order: property 1 was applied before the walk reached 101.
    EXPECT_FLOAT_EQ(r->getProNum(1), 150.0f);
    EXPECT_EQ(r->getBuffHuiheNumValue(1), 2);
}

// Raising the maximum by 100 lifts 300 of 500 to 400 of 600, so 200 are missing before and after.
// Taking it back lowers only the maximum, since 400 still fits under 500.
TEST_F(Buffs, MaximumHealthKeepsTheMissingHealth) {
    countHealthChanges();
    lune::Ref<RoleModel> r(role(1, 1, 1, 1, 100, 500));
    r->setHealth(300, true);
    lune::Ref<BuffModel> b(buff(3, 100, 0.0f, 2));
    BuffControl::addBuff(r.get(), b.get());
    EXPECT_EQ(r->getHealth(), 400);
    EXPECT_EQ(r->getMaxHealth(), 600);
    BuffControl::deleteBuff(r.get(), b.get());
    EXPECT_EQ(r->getHealth(), 400);
    EXPECT_EQ(r->getMaxHealth(), 500);
    // Covers everything since the listener was set, which was before the role was made.
    EXPECT_EQ(changes, 2);
    // A lower maximum caps the health at once.
    lune::Ref<BuffModel> lower(buff(3, -200, 0.0f, 2));
    BuffControl::addBuff(r.get(), lower.get());
    // The maximum drops to 500 - 200 = 300, below the 400 held. Deleting the buff restores the
    // maximum but not the health that was cut.
    EXPECT_EQ(r->getHealth(), 300);
    BuffControl::deleteBuff(r.get(), lower.get());
    EXPECT_EQ(r->getHealth(), 300);
}

TEST_F(Buffs, HealthTicksOnTheBeadEverySpacing) {
    FakeBead* bead = addBead(role(1, 1, 1, 1, 200, 1000));
    lune::Ref<SkillData> s(skill(SkillData::kGiveBuff, "12"));
    s->setSkillID("sk_poison");
    // The percent set below is taken from this bead's attack of 200 when the buff is made.
    s->setMyOwner(bead);
    s->addTypeDicPushBack(14);
    s->setAddValue(14, -30);
    s->setAddValuePercent(14, -10.0f);  // the caster's attack: -20
    s->setAffectRound(4, true);
    s->setStringInfoDic("space_texiao", "eff_poison");
    lune::Ref<BuffModel> b(Fight_skill::creatBuffModel(s.get()));
    // -30 plus -10 % of 200 is -50; the percent is already folded into the value.
    EXPECT_EQ(b->getAddValue(14), -50);
    // A skill's buff carries the tick as a value; a percent of the maximum health works as well.
    b->setAddValuePercent(14, -10.0f);
    b->setSpaceRound(2);
    ASSERT_TRUE(BuffControl::addBuff(bead->model.get(), b.get()));
    // Four runs also use up the four rounds, which is why the array ends empty.
    for (int i = 0; i < 4; ++i) BuffControl::runBuffByType(bead->model.get(), 1);
    // Ticks on runs 1 and 3 (the flag set on making and on every second run after): the maximum
    // health times the percent plus the value; each tick names the buff by the skill that gave it.
    const std::vector<std::string> expected{"tick bead0 -150 sk_poison", "effect bead0 eff_poison",
                                            "tick bead0 -150 sk_poison", "effect bead0 eff_poison"};
    // Each tick is -10 % of the maximum health 1000, so -100, plus the value -50.
    EXPECT_EQ(stage.calls, expected);
    EXPECT_EQ(bead->model->getBuffArr()->count(), 0);
}

// Each case starts with three buffs: clean types 0 and 1 on kind 1, and clean type 2 on kind 2. A
// wave removes clean type 1 and a death clean type 2, while cleaning by type or by skill goes by
// kind and ignores the clean type.
TEST_F(Buffs, CleaningByWaveDeathTypeSkillOrAll) {
    struct Case {
        const char* what;
        std::vector<int> left;  // clean types of the buffs that stay
    };
    const Case cases[] = {{"wave", {0, 2}}, {"died", {0, 1}}, {"type1", {2}}, {"skill", {2}}, {"all", {}}};
    for (const Case& c : cases) {
        FakeBead* bead = addBead(role(1, 1, 1, 1));
        RoleModel* r = bead->model.get();
        for (int clean : {0, 1, 2}) {
            lune::Ref<BuffModel> b(buff(clean == 2 ? 2 : 1, 5, 0.0f, 3, clean));
            b->setStringInfoDic("chixu_texiao", "eff_aura");
            ASSERT_TRUE(BuffControl::addBuff(r, b.get()));
        }
        const std::string what = c.what;
        if (what == "wave") BuffControl::cleanBuffByWave(r);
        if (what == "died") BuffControl::cleanBuffByDied(r);
        if (what == "type1") BuffControl::cleanBuffByType(r, 1);
        if (what == "all") BuffControl::cleanAllBuff(r);
        if (what == "skill") {
            lune::Ref<SkillData> cleaner(skill(SkillData::kCleanBuff, "12"));
            // The cleaning skill's type list names the kinds to remove.
            cleaner->addTypeDicPushBack(1);
            BuffControl::cleanBuffBySkill(r, cleaner.get());
        }
        std::vector<int> left;
        int withEffect = 0;
        for (int i = 0; i < r->getBuffArr()->count(); ++i) {
            auto* b = dynamic_cast<BuffModel*>(r->getBuffArr()->getObjectAtIndex(i));
            left.push_back(b->getIntValueDic("buffCleanType"));
            if (b->getLastingEffect()) ++withEffect;
        }
        EXPECT_EQ(left, c.left) << what;
        // After a death the others stay on the model for its next bead, without their effect.
        EXPECT_EQ(withEffect, what == "died" ? 0 : static_cast<int>(c.left.size())) << what;
        int attackBonus = 0;
        // Each remaining buff of kind 1 is worth 5: after a death {0, 1} stay and give 10, after a
        // wave {0, 2} give 5.
        for (int clean : left) attackBonus += clean == 2 ? 0 : 5;
        EXPECT_EQ(r->getProNumValue(1), attackBonus) << what;
        // Cleaning the rest after a partial clean shows that nothing was taken back twice or
        // forgotten.
        BuffControl::cleanAllBuff(r);
        EXPECT_EQ(r->getProNumValue(1), 0);
        EXPECT_EQ(r->getProNumValue(2), 0);
    }
}

// The role's team index is written onto the buff before the event goes out, so a listener can tell
// whose buff ended from the buff alone.
TEST_F(Buffs, RemovalIsAnnouncedWithTheTeamIndex) {
    lune::Ref<RoleModel> r(role(1, 1, 1, 1));
    r->setIntValueDic("inTeamIndex", 3, true);
    lune::Ref<BuffModel> b(buff(1, 5, 0.0f, 1));
    BuffControl::addBuff(r.get(), b.get());
    lune::Ref<lune::Object> watcher(new lune::Object());
    watcher->release();
    BuffModel* gone = nullptr;
    EventData::addEventListener(watcher.get(), [&gone](lune::Object* p) { gone = dynamic_cast<BuffModel*>(p); },
                                "cleanwBeSkillEff");
    BuffControl::runBuffByType(r.get(), 1);
    // The local Ref keeps the buff alive after the role's array has let go of it, so it can still
    // be compared and read.
    EXPECT_EQ(gone, b.get());
    EXPECT_EQ(b->getIntValueDic("inTeamIndex"), 3);
    // The callback refers to a local variable and must not stay registered past the end of the
    // test.
    EventData::removeAllEventListener(watcher.get());
}

// A buff whose condition fails is not applied but parked in a second array, and addBuff returns
// false. Its rounds pass meanwhile, so a late start gets only the rest: 3 rounds less one waited
// leave a state of 2.
TEST_F(Buffs, PendingBuffsWaitForTheirConditions) {
    FakeBead* bead = addBead(role(1, 1, 1, 1, 100, 100));
    RoleModel* r = bead->model.get();
    lune::Ref<BuffModel> b(buff(1, 9, 0.0f, 3));
    b->setMyOwner(bead);
    b->setRandomValue(100);
    // The four lists belong together by index; one entry in each makes one condition.
    b->conditionItems = {1};
    b->conditionDirections = {1};
    b->conditionValueTypes = {2};
    b->conditionValues = {50};  // at half health or below
    EXPECT_FALSE(BuffControl::addBuff(r, b.get()));
    EXPECT_EQ(r->getTiaojianBuffArr()->count(), 1);
    BuffControl::runBuffByType(r, 1);  // counts down while waiting
    EXPECT_EQ(b->getCurrentCD(), 2);
    r->setHealth(40, true);
    // Health is now 40 of 100, under the limit of 50, so this check moves the buff from waiting to
    // applied.
    BuffControl::checkBuffWithTiaojianArr(r);
    EXPECT_TRUE(b->getApplied());
    EXPECT_EQ(r->getProNumValue(1), 9);
    EXPECT_EQ(r->getBuffHuiheNumValue(1), 2);
    BuffControl::cleanAllBuff(r);
    EXPECT_EQ(r->getTiaojianBuffArr()->count(), 0);
    EXPECT_EQ(r->getProNumValue(1), 0);
}

TEST_F(Buffs, LastingEffectShownOnTheBeadAndRemovedWithTheBuff) {
    FakeBead* bead = addBead(role(1, 1, 1, 1));
    {
        // One round, so the single run below ends the buff and takes its effect off the bead.
        lune::Ref<BuffModel> b(buff(1, 5, 0.0f, 1));
        b->setStringInfoDic("chixu_texiao", "eff_aura");
        BuffControl::addBuff(bead->model.get(), b.get());
        EXPECT_EQ(stage.calls, (std::vector<std::string>{"lasting bead0 eff_aura"}));
        BuffControl::runBuffByType(bead->model.get(), 1);
    }
    EXPECT_EQ(stage.calls, (std::vector<std::string>{"lasting bead0 eff_aura", "unlasting 0"}));
    // A new bead for a model that kept its buffs shows them again.
    lune::Ref<BuffModel> c(buff(2, 5, 0.0f, 0));
    c->setStringInfoDic("chixu_texiao", "eff_shell");
    BuffControl::addBuff(bead->model.get(), c.get());
    // Cleared between steps so that each expectation sees the calls of one step only.
    stage.calls.clear();
    BuffControl::cleanBuffByDied(bead->model.get());
    EXPECT_EQ(stage.calls, (std::vector<std::string>{"unlasting 1"}));
    stage.calls.clear();
    BuffControl::initAllBuffEff(bead->model.get());
    EXPECT_EQ(stage.calls, (std::vector<std::string>{"lasting bead0 eff_shell"}));
}

// Follows each setting from the skill to the buff. Kind 14 is the special one: its percent is
// turned into a fixed value at once and then reads 0, whereas kind 6 keeps value and percent
// apart.
TEST_F(Buffs, TheBuffASkillGives) {
    lune::Ref<RoleModel> owner(role(1, 1, 1, 1, 300));
    lune::Ref<SkillData> s(skill(SkillData::kGiveBuff, "3,12", 0));
    s->setMyRoleOwner(owner.get());
    s->setBuffRandom(60, true);
    s->setEnmeyTeyou("x_y");
    s->setAffectRound(3, true);
    s->setIntValueDic("buffCleanType", 2, true);
    s->setStringInfoDic("chixu_texiao", "eff_a");
    s->addTypeDicPushBack(14);
    s->setAddValue(14, 10);
    s->setAddValuePercent(14, 10.0f);
    s->addTypeDicPushBack(6);
    s->setAddValue(6, 4);
    s->setAddValuePercent(6, 2.5f);
    lune::Ref<BuffModel> b(Fight_skill::creatBuffModel(s.get()));
    ASSERT_TRUE(b.get());
    // Comes in ascending order, although 14 was added to the skill first.
    EXPECT_EQ(b->touchedPros(), (std::vector<int>{6, 14}));
    EXPECT_EQ(b->getAddValue(14), 40);  // 10 + the owner's attack 300 at 10 %
    EXPECT_FLOAT_EQ(b->getAddValuePercent(14), 0.0f);
    EXPECT_EQ(b->getAddValue(6), 4);
    EXPECT_FLOAT_EQ(b->getAddValuePercent(6), 2.5f);
    EXPECT_EQ(b->getRandomValue(), 60);
    EXPECT_EQ(b->getEnmeyTeyou(), "x_y");
    EXPECT_EQ(b->getCurrentCD(), 3);
    EXPECT_EQ(b->getIntValueDic("camp"), 1);  // side 0 gives 1
    EXPECT_EQ(b->getIntValueDic("buffCleanType"), 2);
    EXPECT_EQ(b->getStringInfoDic("chixu_texiao"), "eff_a");
    EXPECT_EQ(b->targetMap(), s->targetMap());
    // Set from the start, so a health buff ticks on its very first run.
    EXPECT_TRUE(b->getTick());
    EXPECT_EQ(b->getRunRound(), 0);
    // Skills of these other types give no buff, and the caller gets a null pointer.
    for (int type : {1, 2, 4, 6, 7}) {
        lune::Ref<SkillData> other(skill(type, "12"));
        EXPECT_EQ(Fight_skill::creatBuffModel(other.get()), nullptr) << type;
    }
}

// An unknown kind does not spoil the rest of the skill: 77 is dropped and kind 1 still arrives.
// Three buffs are made from the same skill, yet the log holds a single line about it.
TEST_F(Buffs, UnknownKindIsLoggedOnceAndLeftOut) {
    lune::Ref<SkillData> s(skill(SkillData::kGiveBuff, "12"));
    s->addTypeDicPushBack(77);
    s->addTypeDicPushBack(1);
    s->setAddValue(1, 3);
    s->setAffectRound(1, true);
    for (int i = 0; i < 3; ++i) {
        lune::Ref<BuffModel> b(Fight_skill::creatBuffModel(s.get()));
        EXPECT_EQ(b->touchedPros(), std::vector<int>{1});
    }
    EXPECT_EQ(log.countContaining("buff pro is error: 77"), 1u);
}
