// The hit arithmetic: each defence alone, then in combination, in the stated order; the hit kinds;
// life steal; the mended cases (dodges that trigger nothing, draining life steal, healing scores,
// products past the int range).
#include "tests/support/AppFixture.h"

#include <climits>
#include <string>
#include <vector>

#include "Classes/battle/FightManage.h"
#include "Classes/combat/HitPipeline.h"

namespace lune::test {
namespace {

class HitPipelineTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        rules = FightManage::getInstance();
        rules->setIntValueDic("blockValue", 50, true);
        rules->setIntValueDic("baojiValue", 150, true);
        rules->setIntValueDic("baseScore", 100, true);
        rules->setIntValueDic("attackScore_3", 50, true);
    }
    FightManage* rules = nullptr;
};

HitAttacker hero(int colour, int job) {
    HitAttacker a;
    a.present = true;
    a.colour = colour;
    a.job = job;
    return a;
}

HitTarget monster() {
    HitTarget t;
    t.monster = true;
    return t;
}

struct Case {
    std::string name;
    int change;
    int kind;
    HitAttacker attacker;
    HitTarget target;
    // afterTaken, afterShield, afterWeakPoint, reflected, absorbed, afterAbsorb, hurt, lifeSteal, reveal
    std::vector<int> expect;
};

TEST_F(HitPipelineTest, DefencesAloneAndTogetherInOrder) {
    std::vector<Case> cases;
    cases.push_back({"plain", -100, 0, hero(1, 1), monster(), {-100, -100, -100, 0, 0, -100, -100, 0, 0}});
    {
        HitTarget t = monster();
        t.takenPercent = 150;  // k = 50: half the loss
        t.takenValue = 10;     // and 10 less
        cases.push_back({"damage taken", -100, 0, hero(1, 1), t, {-40, -40, -40, 0, 0, -40, -40, 0, 0}});
    }
    {
        HitTarget t = monster();
        t.takenPercent = 100;
        t.takenValue = 500;  // more than the hit: still a loss of 1
        cases.push_back({"damage taken past the hit", -100, 0, hero(1, 1), t, {-1, -1, -1, 0, 0, -1, -1, 0, 0}});
    }
    {
        HitTarget t = monster();
        t.shieldUp = true;
        t.shieldRate = 50;
        cases.push_back({"shield", -101, 0, hero(1, 1), t, {-101, -50, -50, 0, 0, -50, -50, 0, 0}});
    }
    {
        HitTarget t = monster();
        t.shieldUp = true;
        t.shieldRate = 0;
        cases.push_back({"shield stopping all", -80, 0, hero(1, 1), t, {-80, -1, -1, 0, 0, -1, -1, 0, 0}});
    }
    {
        HitTarget t = monster();
        t.weakPointJob = 3;
        t.weakPointRate = 200;
        cases.push_back({"weak point of another job", -60, 0, hero(1, 1), t, {-60, -60, -60, 0, 0, -60, -60, 0, 0}});
        cases.push_back({"weak point, first hit reveals", -60, 0, hero(1, 3), t, {-60, -60, -120, 0, 0, -120, -120, 0, 1}});
        t.weakPointRevealed = true;
        cases.push_back({"weak point already shown", -60, 0, hero(1, 3), t, {-60, -60, -120, 0, 0, -120, -120, 0, 0}});
        t.weakPointRevealed = false;
        t.weakPointShowState = 1;
        cases.push_back({"weak point shown from the start", -60, 0, hero(1, 3), t, {-60, -60, -120, 0, 0, -120, -120, 0, 0}});
    }
    {
        HitTarget t = monster();
        t.reflectTarget = 2;  // blue attackers
        t.reflectType = 1;
        t.reflectRate = 30;
        cases.push_back({"reflect on another colour", -100, 0, hero(1, 1), t, {-100, -100, -100, 0, 0, -100, -100, 0, 0}});
        cases.push_back({"reflect", -100, 0, hero(2, 1), t, {-100, -100, -100, -30, 0, -100, -100, 0, 0}});
        HitAttacker a = hero(2, 1);
        a.reflectBase = 150;  // halves what comes back
        cases.push_back({"reflect, resisted", -100, 0, a, t, {-100, -100, -100, -15, 0, -100, -100, 0, 0}});
        t.reflectType = 2;  // by job now: job 2
        cases.push_back({"reflect by job", -100, 0, hero(1, 2), t, {-100, -100, -100, -30, 0, -100, -100, 0, 0}});
    }
    {
        HitTarget t = monster();
        t.absorbTarget = 4;
        t.absorbType = 1;
        t.absorbRate = 50;
        cases.push_back({"absorb passes nothing on", -100, 0, hero(4, 1), t, {-100, -100, -100, 0, 50, 0, 0, 0, 0}});
        HitAttacker a = hero(4, 1);
        a.absorbBase = 150;  // half the damage still lands, half the healing
        cases.push_back({"absorb, resisted", -100, 0, a, t, {-100, -100, -100, 0, 25, -50, -50, 0, 0}});
    }
    {
        HitTarget t = monster();
        t.takenPercent = 120;  // k = 20
        t.shieldUp = true;
        t.shieldRate = 50;
        t.weakPointJob = 5;
        t.weakPointRate = 300;
        t.reflectTarget = 5;
        t.reflectType = 2;
        t.reflectRate = 10;
        t.absorbTarget = 3;
        t.absorbType = 1;
        t.absorbRate = 100;
        HitAttacker a = hero(3, 5);
        a.absorbBase = 180;
        // -200 -> -160 (taken) -> -80 (shield) -> -240 (weak point) -> reflect 10 % = -24;
        // absorb: heal 0.2 * 240 = 48, pass 0.8 * -240 = -192
        cases.push_back({"everything, in order", -200, 0, a, t, {-160, -80, -240, -24, 48, -192, -192, 0, 1}});
        cases.push_back({"everything, blocked", -200, 2, a, t, {-160, -80, -240, -24, 48, -192, -96, 0, 1}});
        cases.push_back({"everything, critical", -200, 3, a, t, {-160, -80, -240, -24, 48, -192, -288, 0, 1}});
        // A dodge lands nothing and wakes no defence.
        cases.push_back({"everything, dodged", -200, 1, a, t, {-160, -80, -240, 0, 0, -240, 0, 0, 0}});
    }
    {
        HitTarget t = monster();
        t.shieldUp = true;
        t.shieldRate = 10;
        HitAttacker none;
        cases.push_back({"no attacker bead: no monster defence", -100, 0, none, t, {-100, -100, -100, 0, 0, -100, -100, 0, 0}});
        HitTarget heroTarget;
        heroTarget.shieldUp = true;
        heroTarget.shieldRate = 10;
        cases.push_back({"a hero target has no monster defence", -100, 0, hero(1, 1), heroTarget, {-100, -100, -100, 0, 0, -100, -100, 0, 0}});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HitOutcome o = HitPipeline::apply(c.change, c.kind, c.attacker, c.target, *rules);
        const std::vector<int> got = {o.afterTaken, o.afterShield, o.afterWeakPoint, o.reflected, o.absorbed,
                                      o.afterAbsorb, o.hurt, o.lifeSteal, o.revealWeakPoint ? 1 : 0};
        EXPECT_EQ(got, c.expect);
    }
}

// The absorb step runs whenever its trigger matches a hit that was not dodged, even when it heals
// nothing (the battle then still shows its effects).
TEST_F(HitPipelineTest, TheAbsorbStepRunsWhenItsTriggerMatches) {
    struct Absorb {
        const char* name;
        int colour, kind;
        float absorbBase;
        bool ran;
        int absorbed;
    };
    const Absorb cases[] = {
        {"matching colour", 4, 0, 100, true, 50},
        {"fully resisted: heals 0", 4, 0, 200, true, 0},
        {"another colour", 1, 0, 100, false, 0},
        {"dodged", 4, 1, 100, false, 0},
    };
    HitTarget t = monster();
    t.absorbTarget = 4;
    t.absorbType = 1;
    t.absorbRate = 50;
    for (const Absorb& c : cases) {
        SCOPED_TRACE(c.name);
        HitAttacker a = hero(c.colour, 1);
        a.absorbBase = c.absorbBase;
        const HitOutcome o = HitPipeline::apply(-100, c.kind, a, t, *rules);
        EXPECT_EQ(o.absorbRan, c.ran);
        EXPECT_EQ(o.absorbed, c.absorbed);
    }
}

TEST_F(HitPipelineTest, LifeStealHealsOnlyAndNeverDrains) {
    struct Steal {
        float percent;
        int flat;
        int kind;
        int expect;
    };
    const std::vector<Steal> steals = {
        {100, 0, 0, 0},     // untouched: nothing
        {130, 0, 0, 30},    // 30 % of 100
        {130, 5, 0, 35},
        {100, 7, 0, 7},     // flat only
        {40, 7, 0, 7},      // a lowered percent steals nothing, the flat part still heals
        {40, 0, 0, 0},
        {130, -50, 0, 0},   // a negative flat part cannot make it drain
        {130, 0, 2, 15},    // blocked: half the damage landed
        {130, 0, 1, 0},     // dodged: nothing landed
    };
    for (const Steal& s : steals) {
        SCOPED_TRACE(testing::Message() << s.percent << "% +" << s.flat << " kind " << s.kind);
        HitAttacker a = hero(1, 1);
        a.lifeStealPercent = s.percent;
        a.lifeStealValue = s.flat;
        EXPECT_EQ(HitPipeline::apply(-100, s.kind, a, monster(), *rules).lifeSteal, s.expect);
    }
}

TEST_F(HitPipelineTest, HitChangesBeforeTheDefences) {
    // attack 100 at link rate 1.5 and timing 1.2, target takes 80 % - 4 of normal hits
    EXPECT_EQ(HitPipeline::normalHitChange(100, 1.5f, 1.2f, 80, 4), -148);
    // computed to nothing or to a gain: still a loss of 1
    EXPECT_EQ(HitPipeline::normalHitChange(0, 1, 1, 100, 0), -1);
    EXPECT_EQ(HitPipeline::normalHitChange(10, 1, 1, 100, -50), -1);
    EXPECT_EQ(HitPipeline::normalHitChange(10, 1, 1, 100, 50), -60);  // a positive flat value adds to the loss
    // skill: -150 % of 200 plus -20, at rates 1.5, then 50 % taken
    EXPECT_EQ(HitPipeline::skillHitChange(200, -150, -20, 1.5f, 50, 0), -240);
    // a skill whose numbers give a gain becomes a loss of 1 before the taking
    EXPECT_EQ(HitPipeline::skillHitChange(200, 10, 0, 1, 200, 0), -2);
    // buff tick: 5 % of 1000 minus 3
    EXPECT_EQ(HitPipeline::buffTickChange(1000, -5, -3), -53);
}

TEST_F(HitPipelineTest, TheSpecialAttackMeetsItsOwnTaking) {
    EXPECT_EQ(HitPipeline::skillTakenProperty(false, false), 27);
    EXPECT_EQ(HitPipeline::skillTakenProperty(false, true), 28);  // the hero making the special attack
    EXPECT_EQ(HitPipeline::skillTakenProperty(true, false), 28);
}

TEST_F(HitPipelineTest, SkillKindFromItsOwnSettings) {
    EXPECT_EQ(HitPipeline::skillHitKind(30, 90, 90, 29.9f), 3);
    EXPECT_EQ(HitPipeline::skillHitKind(30, 90, 90, 30.0f), 0);  // critical set: the others are not asked
    EXPECT_EQ(HitPipeline::skillHitKind(0, 90, 90, 90.5f), 1);
    EXPECT_EQ(HitPipeline::skillHitKind(0, 90, 90, 90.0f), 0);
    EXPECT_EQ(HitPipeline::skillHitKind(0, 0, 70, 71.0f), 2);
    EXPECT_EQ(HitPipeline::skillHitKind(0, 0, 0, 50.0f), -1);
}

TEST_F(HitPipelineTest, ProductsPastTheIntRangeSaturate) {
    EXPECT_EQ(HitPipeline::normalHitChange(INT_MAX, 3.0f, 2.0f, 100, 0), INT_MIN);
    EXPECT_EQ(HitPipeline::skillHitChange(INT_MAX, -500, 0, 4.0f, 300, 0), INT_MIN);
    HitTarget t = monster();
    t.takenPercent = -1.0e9f;  // k hugely negative: the loss grows past the range
    EXPECT_EQ(HitPipeline::apply(-1000, 0, hero(1, 1), t, *rules).afterTaken, INT_MIN);
    t = monster();
    t.weakPointJob = 1;
    t.weakPointRate = INT_MAX;
    t.reflectTarget = 1;
    t.reflectRate = INT_MAX;
    const HitOutcome o = HitPipeline::apply(-1000000, 0, hero(1, 1), t, *rules);
    EXPECT_EQ(o.afterWeakPoint, INT_MIN);
    EXPECT_EQ(o.reflected, INT_MIN);
    EXPECT_EQ(o.hurt, INT_MIN);
    EXPECT_GT(HitPipeline::scoreFor(3, INT_MIN, *rules), 0);
}

TEST_F(HitPipelineTest, OnlyDamageScores) {
    EXPECT_EQ(HitPipeline::scoreFor(3, -200, *rules), 300);
    EXPECT_EQ(HitPipeline::scoreFor(3, 0, *rules), 0);
    EXPECT_EQ(HitPipeline::scoreFor(3, 150, *rules), 0);  // a heal (absorb below 100, a healing tick)
    // the absorbing monster healed by a hero whose absorb factor is below 100
    HitTarget t = monster();
    t.absorbTarget = 1;
    t.absorbRate = 100;
    HitAttacker a = hero(1, 1);
    a.absorbBase = 50;
    const HitOutcome o = HitPipeline::apply(-100, 0, a, t, *rules);
    EXPECT_EQ(o.absorbed, 150);
    EXPECT_EQ(o.hurt, 50);
    EXPECT_EQ(HitPipeline::scoreFor(3, o.hurt, *rules), 0);
}

// Whether a hit ends a monster: its health after the absorbed healing and the hit, held in
// [0, maximum] as its model holds it; a monster already dead, or a hero, is never ended again.
TEST_F(HitPipelineTest, AHitEndsAMonsterWhenItsHealthReachesZero) {
    struct KillCase {
        const char* name;
        int health, change;
        bool dead, absorbs, monster;
        int healthAfter;
        bool killed;
    };
    const KillCase cases[] = {
        {"more than its health", 50, -60, false, false, true, 0, true},
        {"exactly its health", 50, -50, false, false, true, 0, true},
        {"one short", 50, -49, false, false, true, 1, false},
        {"dead already", 0, -10, true, false, true, 0, false},
        {"healed by its absorb first", 10, -30, false, true, true, 40, false},
        {"the same hit unabsorbed", 10, -30, false, false, true, 0, true},
        {"a hero", 10, -30, false, false, false, 0, false},
    };
    for (const KillCase& c : cases) {
        HitTarget t = monster();
        t.monster = c.monster;
        t.health = c.health;
        t.maxHealth = 100;
        t.dead = c.dead;
        if (c.absorbs) {
            t.absorbTarget = 1;
            t.absorbRate = 100;
        }
        const HitOutcome o = HitPipeline::apply(c.change, 0, hero(1, 1), t, *rules);
        EXPECT_EQ(o.healthAfter, c.healthAfter) << c.name;
        EXPECT_EQ(o.killed, c.killed) << c.name;
    }
    EXPECT_EQ(HitPipeline::healthAfter(90, 100, 30), 100);
    EXPECT_EQ(HitPipeline::healthAfter(5, 100, INT_MIN), 0);
}

}  // namespace
}  // namespace lune::test
