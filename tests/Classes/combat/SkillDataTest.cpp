#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/combat/BuffControl.h"
#include "tests/Classes/combat/CombatFixture.h"

using lune::test::CombatFixture;
using lune::test::FakeBead;
using lune::test::LogCapture;

namespace {

// The draw checkSatisfactory will make next, without disturbing the sequence.
long nextDraw(long seed) {
    srand48(seed);
    const long r = lrand48() % 100;
    // Seeding again rewinds the generator to the draw just taken, so the next lrand48 call repeats
    // it.
    srand48(seed);
    return r;
}

struct Conditions : CombatFixture {};

}  // namespace

// A chance holds when the draw, 0 to 99, is at or below it. So 40 passes for the 41 draws from 0
// to 40, and even a chance of 0 passes on a draw of 0. Each check uses up a draw, hence the new
// seeding before the next one.
TEST_F(Conditions, ChanceAgainstADrawOfAHundred) {
    for (long seed = 1; seed <= 300; ++seed) {
        const long r = nextDraw(seed);
        EXPECT_TRUE(Fight_skill::checkSatisfactory(nullptr, 1, 100.0f, {}, {}, {}, {}));
        srand48(seed);
        EXPECT_EQ(Fight_skill::checkSatisfactory(nullptr, 1, 0.0f, {}, {}, {}, {}), r == 0) << seed;
        srand48(seed);
        EXPECT_EQ(Fight_skill::checkSatisfactory(nullptr, 1, 40.0f, {}, {}, {}, {}), r <= 40) << seed;
    }
}

// The four lists are read in parallel, one entry of each per condition. Item 1 is health and item
// 2 defence; value type 2 compares per cent of the maximum and value type 1 the plain number.
TEST_F(Conditions, HealthAndDefenceThresholds) {
    FakeBead* b = addBead(role(1, 1, 1, 1, 100, 200));
    // Defence stays at 20 of 50 for the whole table, so the rows for item 2 do not depend on their
    // health column.
    b->model->setMaxDefenseValue(50, true);
    b->model->setDefenseValue(20, true);
    struct Case {
        int health, item, direction, valueType, threshold;
        bool holds;
    };
    const Case cases[] = {
        {60, 1, 1, 2, 30, true},    // 30 % of 200, at or below 30 %
        {62, 1, 1, 2, 30, false},   // 31 %
        {20, 1, 1, 2, 30, true},
        {62, 1, 2, 2, 30, true},    // other directions: at or above
        {58, 1, 2, 2, 30, false},
        {100, 1, 1, 1, 100, true},  // absolute
        {101, 1, 1, 1, 100, false},
        {101, 1, 0, 1, 100, true},
        {200, 2, 1, 2, 40, true},   // defence value 20 of 50 = 40 %
        {200, 2, 1, 1, 19, false},
        {200, 2, 2, 1, 20, true},
    };
    for (const Case& c : cases) {
        b->model->setHealth(c.health, true);
        // A chance of 100 holds for every possible draw, so only the threshold decides the result.
        EXPECT_EQ(Fight_skill::checkSatisfactory(b, 1, 100.0f, {c.item}, {c.direction}, {c.valueType}, {c.threshold}),
                  c.holds)
            << c.health << " item " << c.item << " dir " << c.direction << " type " << c.valueType;
    }
}

TEST_F(Conditions, WithoutABeadTheSidesPlayerModelIsTested) {
    lune::Ref<RoleModel> side(role(0, 0, 0, 1, 0, 1000));
    // 250 of 1000 is 25 per cent: "at or below 25" holds and "at or below 24" does not.
    side->setHealth(250, true);
    stage.sides[1] = side.get();
    EXPECT_TRUE(Fight_skill::checkSatisfactory(nullptr, 0, 100.0f, {1}, {1}, {2}, {25}));  // camp 0 is 1
    EXPECT_FALSE(Fight_skill::checkSatisfactory(nullptr, 1, 100.0f, {1}, {1}, {2}, {24}));
    // No side model, no maximum: nothing to measure, no division by zero.
    EXPECT_FALSE(Fight_skill::checkSatisfactory(nullptr, 2, 100.0f, {1}, {1}, {2}, {25}));
    // A model without a maximum measures as 0 per cent, so "at or below 0" holds. A camp with no
    // model, as just above, fails its condition instead.
    lune::Ref<RoleModel> empty(RoleModel::create());
    stage.sides[2] = empty.get();
    EXPECT_TRUE(Fight_skill::checkSatisfactory(nullptr, 2, 100.0f, {1}, {1}, {2}, {0}));
}

// The chain holds a, b, c in that order. Item 3 wants the last bead of a chain at least as long as
// the threshold; item 4 with 2 holds for the first bead but not for the last; item 5 with 3 is
// already met by the middle one.
TEST_F(Conditions, ChainItemsNeedTheBeadInTheChain) {
    FakeBead* a = addBead(role(1, 1, 1, 1));
    FakeBead* b = addBead(role(1, 1, 1, 1));
    FakeBead* c = addBead(role(1, 1, 1, 1));
    for (FakeBead* x : {a, b, c}) stage.chain->addObject(x);
    EXPECT_TRUE(Fight_skill::checkSatisfactory(c, 1, 100.0f, {3}, {0}, {0}, {3}));
    EXPECT_FALSE(Fight_skill::checkSatisfactory(b, 1, 100.0f, {3}, {0}, {0}, {3}));
    EXPECT_FALSE(Fight_skill::checkSatisfactory(c, 1, 100.0f, {3}, {0}, {0}, {4}));  // too short
    EXPECT_TRUE(Fight_skill::checkSatisfactory(a, 1, 100.0f, {4}, {0}, {0}, {2}));
    EXPECT_FALSE(Fight_skill::checkSatisfactory(c, 1, 100.0f, {4}, {0}, {0}, {2}));
    EXPECT_TRUE(Fight_skill::checkSatisfactory(b, 1, 100.0f, {5}, {0}, {0}, {3}));
    EXPECT_FALSE(Fight_skill::checkSatisfactory(nullptr, 1, 100.0f, {5}, {0}, {0}, {1}));  // no bead
    // Every condition must hold; unknown items do not test.
    EXPECT_FALSE(Fight_skill::checkSatisfactory(a, 1, 100.0f, {5, 3}, {0, 0}, {0, 0}, {3, 3}));
    EXPECT_TRUE(Fight_skill::checkSatisfactory(c, 1, 100.0f, {9, 3}, {0, 0}, {0, 0}, {99, 3}));
}

TEST_F(Conditions, AnEmptyChainHoldsAThresholdOfZeroOrLess) {
    FakeBead* a = addBead(role(1, 1, 1, 1));
    struct Case {
        int item, threshold;
        bool holds;
    };
    for (const Case& c : {Case{5, 0, true}, Case{5, -2, true}, Case{5, 1, false}, Case{3, 0, false}, Case{4, 0, false}}) {
        EXPECT_EQ(Fight_skill::checkSatisfactory(a, 1, 100.0f, {c.item}, {0}, {0}, {c.threshold}), c.holds)
            << "item " << c.item << " at least " << c.threshold;
    }
}

namespace {

// A round reaches a skill only through this event, so a skill that is not registered for the fight
// does not cool, however many rounds pass.
struct Cooldown : CombatFixture {
    void nextRound() { EventData::dispatchevent("changeround"); }
};

}  // namespace

TEST_F(Cooldown, ReadyAgainAfterItsRounds) {
    // The count is static and shared by every skill in the process, so the tests compare with its
    // value at the start, not with zero.
    const int before = SkillData::getNowInFightNums();
    lune::Ref<SkillData> s(SkillData::create());
    s->setSkillCD(3, true);
    s->fightInit(true);
    EXPECT_EQ(SkillData::getNowInFightNums(), before + 1);
    EXPECT_TRUE(log.hasLine("now inFight skill num is " + std::to_string(before + 1)));
    // Ready from the start of the battle after its rounds.
    for (int i = 0; i < 3; ++i) nextRound();
    EXPECT_FALSE(s->getCdIng());
    EXPECT_EQ(s->getCurrentCD(), 3);
    // Use puts the count back to 0 and starts the cooling. The three rounds that follow read 1, 2
    // and 3, and the skill is free again only in the third, when the count reaches the cooldown.
    ASSERT_EQ(s->useSkillDirect(), 1);  // round 1
    EXPECT_TRUE(s->getCdIng());
    EXPECT_FALSE(s->checkCanUseDirect());
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        nextRound();
        seen.push_back(s->getCurrentCD());
        EXPECT_EQ(s->getCdIng(), i < 2);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(s->checkCanUseDirect());
    nextRound();  // ready skills stay ready
    EXPECT_EQ(s->getCurrentCD(), 3);
}

TEST_F(Cooldown, AStunnedOwnerDoesNotCool) {
    FakeBead* b = addBead(role(1, 1, 1, 1));
    lune::Ref<SkillData> s(SkillData::create());
    s->setSkillCD(2, true);
    s->setMyOwner(b);
    s->fightInit(true);
    // While buff 17 is above zero the round passes without being counted. Nothing is made up
    // later: after it ends, the next round brings the count to 1, not 2.
    b->model->setBuffHuiheNumValue(17, 1, true);
    nextRound();
    EXPECT_EQ(s->getCurrentCD(), 0);
    b->model->setBuffHuiheNumValue(17, 0, true);
    nextRound();
    EXPECT_EQ(s->getCurrentCD(), 1);
}

// Entering and leaving may both be repeated without harm to the count: a second fightInit with the
// same value changes nothing, so the number goes up by one and down by one.
TEST_F(Cooldown, LeavingTheFightStopsCoolingAndCountsOnce) {
    const int before = SkillData::getNowInFightNums();
    lune::Ref<SkillData> s(SkillData::create());
    s->setSkillCD(2, true);
    s->fightInit(true);
    s->fightInit(true);  // listens once
    EXPECT_EQ(SkillData::getNowInFightNums(), before + 1);
    s->fightInit(false);
    s->fightInit(false);
    EXPECT_EQ(SkillData::getNowInFightNums(), before);
    nextRound();
    EXPECT_EQ(s->getCurrentCD(), 0);
    {
        lune::Ref<SkillData> t(SkillData::create());
        t->fightInit(true);
        EXPECT_EQ(SkillData::getNowInFightNums(), before + 1);
    }
    // The Ref is gone at the end of the block, but create left the skill in the autorelease pool,
    // so it is destroyed only by this drain. Its destruction must lower the count and end the
    // listening, or the next round would call a dead object.
    lune::AutoreleasePool::current().drain();
    EXPECT_EQ(SkillData::getNowInFightNums(), before);  // destroyed while in the fight
    nextRound();                                         // and no longer called
}

// fightInit(true) leaves an inactive skill outside the fight, and useSkillDirect answers 0 where a
// successful use answers 1.
TEST_F(Cooldown, AnInactiveSkillNeverEntersOrIsUsed) {
    lune::Ref<SkillData> s(SkillData::create());
    s->setIsActively(false);
    s->fightInit(true);
    EXPECT_FALSE(s->getInFight());
    EXPECT_EQ(s->useSkillDirect(), 0);
}

TEST_F(Cooldown, AMonsterOwnerRegistersASkillWithSubSkills) {
    FakeBead* monster = addBead(role(4, 1, 0, 2));
    lune::Ref<SkillData> s(SkillData::create());
    // The list of sub skills exists before the owner is set, because setMyOwner is the call that
    // enters such a skill for a monster; fightInit is not called here.
    s->creatMySkillArr();
    s->setSkillCD(1, true);
    s->setCDIng(true);
    s->setMyOwner(monster);
    EXPECT_TRUE(s->getInFight());
    monster->nowSkill = s.get();
    int changes = 0;
    lune::Ref<lune::Object> listener(new lune::Object());
    // The object is born with one reference and the Ref adds its own, so this release leaves the
    // Ref as the sole owner.
    listener->release();
    EventData::addEventListener(listener.get(), [&changes](lune::Object*) { ++changes; }, "skill_changestage");
    // With a cooldown of 1, a single round finishes the cooling and must announce it exactly once.
    nextRound();
    EXPECT_FALSE(s->getCdIng());
    EXPECT_EQ(changes, 1);
    // The callback holds a reference to the local counter, so it has to be removed before the test
    // returns.
    EventData::removeAllEventListener(listener.get());
}

// Three sources of silence are tried one at a time, each with buff 20: the bead's own model, a
// class-wide buff, and the role of a skill that has no bead. Each is lifted or detached before the
// next check, so that one cause is seen at a time.
TEST_F(Cooldown, SilenceStopsUseByBeadRoleOrWholeClass) {
    FakeBead* b = addBead(role(1, 2, 3, 1));
    lune::Ref<SkillData> s(SkillData::create());
    s->setMyOwner(b);
    EXPECT_TRUE(s->checkCanUseDirect());
    b->model->setBuffHuiheNumValue(20, 2, true);
    EXPECT_FALSE(s->checkCanUseDirect());
    b->model->setBuffHuiheNumValue(20, 0, true);
    // The zeros leave the other properties open, so this bead is covered although its job is 3:
    // only kind, colour and camp have to match.
    BuffModel::setGlobalBuffHuiheNumValue(1, 2, 0, 0, 1, 20, 1, true);  // blue heroes of camp 1
    EXPECT_FALSE(s->checkCanUseDirect());
    // Class-wide buffs are static, so one left behind would also silence matching beads in later
    // tests.
    BuffModel::setGlobalBuffHuiheNumValue(1, 2, 0, 0, 1, 20, 0, true);
    EXPECT_TRUE(s->checkCanUseDirect());
    // A role-level skill asks its role.
    lune::Ref<SkillData> r(SkillData::create());
    lune::Ref<RoleModel> owner(role(1, 1, 1, 1));
    r->setMyRoleOwner(owner.get());
    owner->setBuffHuiheNumValue(20, 1, true);
    EXPECT_FALSE(r->checkCanUseDirect());
    // Cooling skills are usable only with the free round mark.
    r->setMyRoleOwner(nullptr);
    r->setCDIng(true);
    EXPECT_FALSE(r->checkCanUseDirect());
    // An affect round of -2 lifts the cooling check, and the same skill becomes usable while it
    // still cools.
    r->setAffectRound(-2, true);
    EXPECT_TRUE(r->checkCanUseDirect());
}

// checkCanUse adds the chance and the condition lists to the checks of checkCanUseDirect. The four
// pushes form one condition, health at or below 50 per cent, with the threshold given as text. A
// refused use returns 0 and must not start the cooldown.
TEST_F(Cooldown, CheckCanUseAlsoNeedsTheConditions) {
    FakeBead* b = addBead(role(1, 1, 1, 1, 100, 100));
    lune::Ref<SkillData> s(SkillData::create());
    s->setMyOwner(b);
    s->setSkillRandom(100, true);
    s->tiaojianArrPushBack(1);
    s->tiaojianTypePushBack(1);
    s->tiaojianValueTypePushBack(2);
    s->tiaojianValuePushBack("50");
    EXPECT_FALSE(s->checkCanUse());
    EXPECT_EQ(s->useSkill(), 0);
    EXPECT_FALSE(s->getCdIng());
    // 50 of 100 is exactly the threshold, and the limit itself counts as met.
    b->model->setHealth(50, true);
    EXPECT_TRUE(s->checkCanUse());
    EXPECT_EQ(s->useSkill(), 1);
    EXPECT_TRUE(s->getCdIng());
}

namespace {

struct UsingSkills : CombatFixture {};

}  // namespace

TEST_F(UsingSkills, SubSkillsRunFromTheLastWithTheSkillsSide) {
    FakeBead* hero = addBead(role(1, 1, 1, 1));
    lune::Ref<SkillData> s(SkillData::create());
    s->creatMySkillArr();
    // The camp is set on the outer skill; using it hands the value on to its sub skills, which is
    // read back at the end.
    s->setIntValueDic("camp", 1, true);
    for (int colour : {2, 3}) {
        SkillData* sub = skill(SkillData::kChangeColor, "0", 0);
        sub->setChangeToType(colour);
        s->getMySkillArr()->addObject(sub);
    }
    s->setMyOwner(hero);
    s->useSkillDirect();
    // The sub skills were added with colours 2 and 3, so running from the end of the list gives 3
    // first.
    EXPECT_EQ(stage.calls, (std::vector<std::string>{"colour bead0 3", "colour bead0 2"}));
    EXPECT_EQ(dynamic_cast<SkillData*>(s->getMySkillArr()->getObjectAtIndex(0))->getIntValueDic("camp"), 1);
}

TEST_F(UsingSkills, AMonsterWithoutDamageEndsItsAttack) {
    FakeBead* monster = addBead(role(4, 1, 0, 2));
    FakeBead* hero = addBead(role(1, 1, 1, 1));
    // Wraps one sub skill in an outer skill owned by the monster. The owner is set last, when the
    // sub skill and the affect round are in place.
    auto monsterSkill = [&](int subType, int affectRound) {
        SkillData* s = SkillData::create();
        s->creatMySkillArr();
        SkillData* sub = skill(subType, "12", 2);
        sub->setSkillRandom(100, true);  // a monster's skill reaches a bead through its conditions
        s->getMySkillArr()->addObject(sub);
        s->setAffectRound(affectRound, true);
        s->setMyOwner(monster);
        return lune::Ref<SkillData>(s);
    };
    monsterSkill(SkillData::kChangeColor, 0)->useSkillDirect();
    // Changing colour does no damage, so no attack follows that could end the monster's turn; the
    // skill must report the end itself, after its effect. The colour is 0 because none was set.
    EXPECT_EQ(stage.calls, (std::vector<std::string>{"colour bead1 0", "end bead0 5"}));
    stage.calls.clear();
    monsterSkill(SkillData::kDamage, 0)->useSkillDirect();
    // A damage skill of a bead counts a hit per target and leaves the damage and the end to the
    // attack itself.
    EXPECT_EQ(stage.calls, (std::vector<std::string>{"count bead0"}));
    stage.calls.clear();
    monsterSkill(SkillData::kChangeColor, -2)->useSkillDirect();
    // With an affect round of -2 the effect still happens, but the end of the attack is not
    // reported.
    EXPECT_EQ(stage.calls, (std::vector<std::string>{"colour bead1 0"}));
    (void)hero;
}

// Type 16 takes the caster's recover value as the base and type 15 its maximum health; the result
// is base times per cent plus the fixed value. For camp 1 the sum waits in pendingHealing, while a
// monster of camp 2 is healed at once.
TEST_F(UsingSkills, HealingByRecoverOrMaximumHealth) {
    FakeBead* hero = addBead(role(1, 1, 1, 1, 100, 800));   // recover 40
    FakeBead* monster = addBead(role(4, 1, 0, 2, 100, 600));
    struct Case {
        std::vector<int> pros;
        float percent;
        int add;
        int expected;
    };
    const Case cases[] = {
        {{16}, 50.0f, 3, 23},      // 40 * 50 % + 3
        {{}, 100.0f, 0, 40},       // recover by default
        {{15}, 10.0f, 0, 80},      // 800 * 10 %
        {{15, 16}, 100.0f, 1, 41}, // the last of 15 and 16 decides
        {{16, 15}, 25.0f, 0, 200},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that a sum left from the previous one cannot enter the
        // comparison.
        stage.pendingHealing.clear();
        lune::Ref<SkillData> s(skill(SkillData::kHeal, "16", 1));
        for (int p : c.pros) s->addTypeDicPushBack(p);
        // The per cent and the fixed value are stored only under the deciding type, here the last
        // one pushed. Had the code picked the other type, it would not find this row's numbers.
        const int p = c.pros.empty() ? 16 : c.pros.back();
        s->setAddValuePercent(p, c.percent);
        s->setAddValue(p, c.add);
        Fight_skill::useSkill(s.get(), hero, 1);
        EXPECT_EQ(stage.pendingHealing[1], c.expected);
    }
    lune::Ref<SkillData> s(skill(SkillData::kHeal, "16", 2));
    s->addTypeDicPushBack(15);
    s->setAddValuePercent(15, 50.0f);
    Fight_skill::useSkill(s.get(), monster, 2);
    // 50 per cent of the monster's maximum of 600.
    EXPECT_EQ(stage.calls, (std::vector<std::string>{"selfheal bead1 300"}));
    // Without a caster bead the side's player model is the base.
    lune::Ref<RoleModel> side(role(0, 0, 0, 1, 0, 2000));
    stage.sides[1] = side.get();
    stage.pendingHealing.clear();
    lune::Ref<SkillData> t(skill(SkillData::kHeal, "16", 1));
    t->addTypeDicPushBack(15);
    t->setAddValuePercent(15, 5.0f);
    // 5 per cent of the side model's 2000 is 100.
    Fight_skill::useSkill(t.get(), nullptr, 1);
    EXPECT_EQ(stage.pendingHealing[1], 100);
}

// beSkill applies a skill to one bead without looking for targets. The cases share the hero, so
// the recorded calls are cleared between the damage checks.
TEST_F(UsingSkills, EachTypeOnABead) {
    FakeBead* hero = addBead(role(1, 1, 1, 1));
    lune::Ref<SkillData> now(SkillData::create());
    now->setCurrentCD(3, true);
    hero->nowSkill = now.get();

    lune::Ref<SkillData> push(skill(SkillData::kPushCooldown, "12"));
    // The amount stands under type 0. The bead's current skill goes from 3 back to 1 and is marked
    // as cooling again.
    push->setAddValue(0, 2);
    Fight_skill::beSkill(hero, push.get());
    EXPECT_EQ(now->getCurrentCD(), 1);
    EXPECT_TRUE(now->getCdIng());

    lune::Ref<SkillData> hit(skill(SkillData::kDamage, "12"));
    hit->setStringInfoDic("beishifang_texiao", "eff_hit_head");
    Fight_skill::beSkill(hero, hit.get());
    // Without an owner the skill does the hit itself, and the hit comes before its effect.
    EXPECT_EQ(stage.calls, (std::vector<std::string>{"hit bead0", "effect bead0 eff_hit_head moved"}));
    stage.calls.clear();
    hit->setMyOwner(hero);  // with an owner the attack itself does the damage
    Fight_skill::beSkill(hero, hit.get());
    EXPECT_EQ(stage.calls, (std::vector<std::string>{"effect bead0 eff_hit_head moved"}));

    lune::Ref<SkillData> give(skill(SkillData::kGiveBuff, "12"));
    give->addTypeDicPushBack(1);
    give->setAddValuePercent(1, 20.0f);
    give->setAffectRound(2, true);
    Fight_skill::beSkill(hero, give.get());
    // The fixture's base of 100 raised by 20 per cent.
    EXPECT_FLOAT_EQ(hero->model->getProNum(1), 120.0f);
    lune::Ref<SkillData> clean(skill(SkillData::kCleanBuff, "12"));
    clean->addTypeDicPushBack(1);
    // Cleaning by type removes the buff entry itself, not only its value, so the list is empty
    // afterwards.
    Fight_skill::beSkill(hero, clean.get());
    EXPECT_FLOAT_EQ(hero->model->getProNum(1), 100.0f);
    EXPECT_EQ(hero->model->getBuffArr()->count(), 0);
}

// useSkill returns how long the caster's effect plays. It is 0 when the skill names no effect, and
// also when there is no caster bead to play it on.
TEST_F(UsingSkills, CasterEffectGivesTheDuration) {
    FakeBead* hero = addBead(role(1, 1, 1, 1));
    lune::Ref<SkillData> s(skill(SkillData::kChangeColor, "0"));
    EXPECT_FLOAT_EQ(Fight_skill::useSkill(s.get(), hero, 1), 0.0f);
    s->setStringInfoDic("shifang_texiao", "eff_cast");
    EXPECT_FLOAT_EQ(Fight_skill::useSkill(s.get(), hero, 1), 0.75f);
    EXPECT_FLOAT_EQ(Fight_skill::useSkill(s.get(), nullptr, 1), 0.0f);
}

// No bead is added, so target 15 can reach only the team's role models, and the buff lands on the
// role directly.
TEST_F(UsingSkills, ABuffForTeamRolesOutsideTheGrid) {
    stage.team["2"] = role(1, 1, 1, 1);
    stage.team["2"]->setIntValueDic("inTeamIndex", 2, true);
    lune::Ref<SkillData> s(skill(SkillData::kGiveBuff, "15"));
    s->addTypeDicPushBack(2);
    s->setAddValue(2, 30);
    s->setAffectRound(1, true);
    lune::Ref<lune::Object> listener(new lune::Object());
    listener->release();
    lune::Object* shown = nullptr;
    EventData::addEventListener(listener.get(), [&shown](lune::Object* p) { shown = p; }, "showHeadBeSkillEff");
    Fight_skill::useSkill(s.get(), nullptr, 1);
    EXPECT_EQ(stage.team["2"]->getProNumValue(2), 30);
    // The event carries the skill, not the role. The role's team index is copied onto the skill,
    // so a listener can tell which head is meant.
    EXPECT_EQ(shown, s.get());
    EXPECT_EQ(s->getIntValueDic("inTeamIndex"), 2);
    // The callback writes to a local variable, so it must not outlive this test.
    EventData::removeAllEventListener(listener.get());
}

// Three uses leave a single line, so an unknown type does not fill the log each time the skill is
// used.
TEST_F(UsingSkills, UnknownSkillTypeIsLoggedOnce) {
    FakeBead* hero = addBead(role(1, 1, 1, 1));
    lune::Ref<SkillData> s(skill(9, "0"));
    for (int i = 0; i < 3; ++i) Fight_skill::useSkill(s.get(), hero, 1);
    EXPECT_EQ(log.countContaining("skill type is error: 9"), 1u);
}

TEST(SkillWithoutStage, ChangesOnlyNumbers) {
    // The stage is static and an earlier test may have set one, so it is taken away explicitly.
    Fight_skill::setStage(nullptr);
    lune::Ref<SkillData> s(SkillData::create());
    s->setSkillType(SkillData::kChangeColor);
    Fight_skill::initSkillTargetByStr(s.get(), "12,1,0");
    EXPECT_FLOAT_EQ(Fight_skill::useSkill(s.get(), nullptr, 1), 0.0f);
    // With no stage to search, the result is an empty array, not null: count is called on it
    // unchecked.
    EXPECT_EQ(Fight_skill::getSkillTargetArr(1, s->targetMap(), nullptr, nullptr)->count(), 0);
    EXPECT_TRUE(s->checkCanUseDirect());
    lune::AutoreleasePool::current().drain();
}
