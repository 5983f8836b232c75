// The arithmetic of one hit on a bead: how the attacker's numbers become a health change, and how a
// monster's defences (damage taken, shield, weak point, reflect, absorb) and the attacker's life
// steal change it, in that order. Pure: the bead fills the two descriptions from its models, runs
// the steps and then applies what the outcome says (health, pop-ups, badges, the side's pool).
// Every product is worked in double precision and held inside the int range.
#pragma once

#include <string>

class BattleRules;

struct HitAttacker {
    bool present = false;       // a bead attacked (no bead: a buff tick or an owner-less skill)
    int colour = 0;             // "proColor"
    int job = 0;                // "zhiye"
    int reflectBase = 100;      // base value 30
    int absorbBase = 100;       // base value 31
    float lifeStealPercent = 100;  // getProNum(23)
    int lifeStealValue = 0;        // getProNumValue(23)
    bool special = false;       // doing the special attack (isBisha)
};

struct HitTarget {
    bool monster = false;
    float takenPercent = 100;   // getProNum(22)
    int takenValue = 0;         // getProNumValue(22)
    bool shieldUp = false;      // the shield colour list is not empty
    int shieldRate = 100;       // percent of the damage that passes a shield
    int weakPointJob = -1;      // "weakpoint"
    int weakPointRate = 100;    // "weakpointRate"
    int weakPointShowState = 0; // "weakpointState" of the model
    bool weakPointRevealed = false;  // the bead shows the weak point's job already
    int reflectTarget = 0, reflectType = 1, reflectRate = 0;  // "fangTarget", "fangTargetType", "fangRate"
    int absorbTarget = 0, absorbType = 1, absorbRate = 0;     // "xixueTarget", "xixueTargetType", "xixueRate"
    int health = 0, maxHealth = 0;  // a monster's own health before the hit
    bool dead = false;              // a monster whose death was reported already ("isDied")
};

struct HitOutcome {
    int afterTaken = 0;      // after the damage-taken step
    int afterShield = 0;
    int afterWeakPoint = 0;
    bool revealWeakPoint = false;
    int reflected = 0;       // taken from the attacker's side (<= 0)
    int absorbed = 0;        // health the monster gains (>= 0)
    bool absorbRan = false;  // the absorb step ran (its effects show even when it heals 0)
    int afterAbsorb = 0;
    int hurt = 0;            // the change applied to the target, after the hit kind
    int lifeSteal = 0;       // health the attacker gains (>= 0)
    int healthAfter = 0;     // a monster's health once it absorbed and took the hit
    bool killed = false;     // the hit ends a monster's health (a monster not dead already)
};

// One hit as it landed: the one source its consequences are applied, shown and recorded from.
// Who took it from whom (camps, names in the battle's record), what was asked, the defences'
// outcome, and the loot of a monster the hit ends.
struct HitReport {
    int targetCamp = 0;
    bool targetMonster = false;
    int attackerCamp = 0;  // 0: no attacker bead (a buff tick, an owner-less skill)
    bool attackerMonster = false;
    std::string targetName, attackerName;
    std::string skillId, buffId;  // the skill of a skill hit, the buff's skill of a tick
    int change = 0;               // asked for, before the defences
    int kind = 0;                 // 0 normal, 1 dodge, 2 block, 3 critical
    HitOutcome outcome;
    int drop = 0, money = 0;  // boxes and coins of a monster the hit ends
    int hurt() const { return outcome.hurt; }
};

class HitPipeline {
public:
    // Damage of a normal hit before the defences: the attack scaled by the chain and timing rates,
    // then by the target's normal-hit taking (property 25). Always a loss of at least 1.
    static int normalHitChange(int attack, float attackRate, float scoreRate, float takenPercent25, int takenValue25);

    // Damage of a skill hit before the defences: the skill's percent and flat value of property 14
    // on the attack, scaled by the rates (a result above 0 becomes -1), then by the target's skill
    // taking (property 27, or 28 against a special attack).
    static int skillHitChange(int attack, float percent14, int value14, float rates, float takenPercentQ, int takenValueQ);

    // The target's property for damage taken from a skill: 28 against the special attack (made by
    // the attacker; the target's own flag still counts), else 27.
    static int skillTakenProperty(bool targetSpecial, bool attackerSpecial) { return targetSpecial || attackerSpecial ? 28 : 27; }

    // Hit kind of a skill from its own settings P(9), P(5), P(8), given r in [0, 100); -1 when
    // none is set and the role formulas decide.
    static int skillHitKind(int p9, int p5, int p8, float r);

    // A buff tick: the maximum health scaled by the buff's percent plus its flat value.
    static int buffTickChange(int maxHealth, float percent14, int value14);

    // The defences and life steal for a change of `kind` (0 normal, 1 dodge, 2 block, 3 critical).
    static HitOutcome apply(int change, int kind, const HitAttacker& attacker, const HitTarget& target, const BattleRules& rules);

    // A health after a change, held in [0, maximum] the way a model holds it.
    static int healthAfter(int health, int maxHealth, int change);

    // Score of a change: damage scores, healing scores nothing.
    static int scoreFor(int chainLength, int hurt, const BattleRules& rules);
};
