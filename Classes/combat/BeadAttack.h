// What a bead does in a fight: how it picks its targets, runs to them or shoots at them, finds the
// moment of the hit in its role's animation, sends its hits and hands over to the next bead of the
// chain; and what a hit does to the bead it reaches (the defences, the health change, the pop-up,
// the sounds and shakes, the wait before the next step). Every bead owns one (Bead::attack, made
// when first asked for): the bead's attack and hit state, its counters and timers.
#pragma once

#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"

struct HitReport;
class Bead;
class BeadModel;
class LuaArray;
class RoleModel;
class SkillData;

class BeadAttack : public lune::Object {
public:
    // The monster's skill bubble on the bead, and its rich-text label in it.
    static constexpr int kBubbleTag = 992;
    static constexpr int kBubbleLabelTag = 101;
    // Attack types: how the attacker reaches its target.
    enum AttackType : int { kMelee = 1, kStraightShot = 2, kArcShot = 3, kMeleeLarge = 4 };

    // Drops every link between beads' states (the battle is going; nothing more will land).
    static void dropAllLinks();

    // ---- the attack sequence -------------------------------------------------------------
    static void getAttackTarget(Bead* bead);
    static void enterAttack(Bead* bead);
    static void attackAction(Bead* bead);
    static void attackHit(Bead* bead);
    // Sends the hits of a normal attack (no skill) or of a skill (its damage sub-skill for a monster).
    static void enterAttackWithSkill(Bead* bead, SkillData* skill);
    static void nextAttackBegin(Bead* bead);
    static void attackEnd(Bead* bead);
    // On the target, when one hit is over.
    static void behitDelay(Bead* target, Bead* attacker);
    // The role sprite's events while the bead attacks or is hit.
    void actionEvent(const std::string& label, int frame, int frameCount);
    void actionComplete(const std::string& label, int frame, int frameCount);
    // The lock-on sign over a monster (the player's focus) or a monster's target; its duration.
    static float showTargetSign(Bead* bead);
    // The attack type of the role for a normal attack, or for an attack with a skill.
    static int attackTypeOf(Bead* bead, bool withSkill = false);

    // ---- monsters ------------------------------------------------------------------------
    static void enemyAttackAction(Bead* bead);
    static void enemyAttackFun(Bead* bead);
    static void enemyAttackFunEvent(Bead* bead);
    // The skill the monster announces for its next attack (none clears it).
    static void setNowEnemyUseSKill(Bead* bead, SkillData* skill);
    // The next skill of a monster's ordered list (defence skills skipped), or none.
    static SkillData* checkSkillUse(BeadModel* model);
    // The monster's shield, weak point, reflect and absorb skills, each when that defence is absent.
    static void useShieldOrWeakPointSkill(Bead* bead);
    // A new wave's monster: its first skill, ready after its initial cooldown, and its defences.
    static void initEnemySkill(Bead* bead);
    // A hero of a chain takes its ready special skill; the twelfth of a full grid the special attack.
    static void takeReadySpSkill(Bead* bead);
    static void takeSpecialAttack(Bead* bead);
    static void bishaEff(Bead* bead);

    // ---- hits ----------------------------------------------------------------------------
    // A hit from a bead with or without a skill; the change applied.
    static int behit(Bead* target, Bead* attacker, SkillData* skill = nullptr);
    static int changeHealthBySkill(Bead* target, Bead* attacker, SkillData* skill);
    // A buff's health tick (negative: a loss); the change applied. buffId names the buff in the
    // battle's record.
    static int behitByBuff(Bead* target, int amount, const std::string& buffId = "");
    // A damage skill used without an attack animation.
    static void behitByAttackSkill(Bead* target, SkillData* skill);
    static void reHealthEnemy(Bead* target, int amount);
    // The defences, the health change and the attacker's life steal; the change applied.
    // skillId names the skill in the battle's record ("" for a normal hit).
    static int changeHealthByNums(Bead* target, Bead* attacker, int change, int kind, const std::string& skillId = "",
                                  const std::string& buffId = "");
    // The steps of changeHealthByNums. The report of a hit: the two sides' numbers read from the
    // beads' models, through HitPipeline::apply. Then, each from the report alone: its events in
    // the battle's record; health, pools, death, lastHurt and the totals written; the reveal, the
    // reflection's pop-up on the attacker and the heal effects shown.
    static HitReport reportHit(Bead* target, Bead* attacker, int change, int kind, const std::string& skillId,
                               const std::string& buffId);
    static void recordHit(const HitReport& report);
    static void applyHit(Bead* target, Bead* attacker, const HitReport& report);
    static void showHitConsequences(Bead* target, Bead* attacker, const HitReport& report);
    static void behitEff(Bead* target, Bead* attacker, int kind, bool withSkill = false);
    static void behitOnlyEff(Bead* target, Bead* attacker, int change, int kind, bool withSkill = false);
    // The first hit of a hero's attack on a shielded monster.
    static void checkShield(Bead* target, Bead* attacker);
    // The game's speed back to the battle's after a slow-down.
    static void resumeFrameRate();

    // ---- the state -----------------------------------------------------------------------
    Bead* getNextAttacker() const { return nextAttacker; }
    // The skill of the attack under way; kept on the bead, whose round badge shows it.
    SkillData* getNowSkill() const;
    void setNowSkill(SkillData* skill);
    LuaArray* getTargets() const { return targets; }
    void setNextAttacker(Bead* next);
    int targetCount() const;
    // Makes the bead's role sprite report its frames and action ends to this state.
    void listenToRole();
    Bead* targetAt(int i) const;

    // The link rate of the bead's place in the chain and the timing grade's multiplier, held
    // encoded like the other numbers a player could tamper with.
    float getAttackRate() const;
    void setAttackRate(float rate);
    float getAttackSocreRateNum() const;
    void setAttackSocreRateNum(float rate);
    // Hits aimed at this bead that have not landed yet; hits this hero still has to land before it
    // may leave the grid.
    int getBehitConst() const { return behitConst; }
    void setBehitConst(int n, bool absolute) { behitConst = absolute ? n : behitConst + n; }
    int getAttackConst() const { return attackConst; }
    void setAttackConst(int n) { attackConst = n; }
    // The hit animation held on its last frame for `seconds` more (0: not held).
    void setHitHold(float seconds) {
        hitHold = seconds > 0;
        hitTimer = seconds;
    }
    // The time the hit animation is held on its last frame once it gets there.
    void setHitTimer(float seconds) { hitTimer = seconds; }
    float getHitTimer() const { return hitTimer; }
    bool getHitHold() const { return hitHold; }
    // One frame of the held hit animation: true when the hold ran out (the role stands again).
    bool holdRunsOut(float dt);

    int attackSlot = 0;     // rotates as melee attackers run to this bead
    int hitKind = 0;
    int lastHurt = 0;
    int lastGain = 0;
    int totalGain = 0;
    int enemyAttackCount = 0;
    bool isBisha = false;
    float deleteDelay = 0;
    // A hero that had walked off while a hit of its own was still on its way: it leaves when the
    // hit lands.
    bool leaveHeldBack = false;
    // The bead's name in the battle's record.
    const std::string& name() const { return name_; }
    void ensureName(Bead* bead);

    ~BeadAttack() override;

private:
    friend class Bead;
    std::string attackRate_;          // encoded float; empty: 1, as made
    std::string attackSocreRateNum_;  // encoded float; empty: 1, as made
    explicit BeadAttack(Bead* bead);
    void clearTargets();

    Bead* bead_;                       // the bead carrying this state (not retained: it owns us)
    Bead* nextAttacker = nullptr;      // retained
    LuaArray* targets = nullptr;       // retained
    Bead* lastAttacker = nullptr;      // retained until the hit is over
    int behitConst = 0;
    int attackConst = 0;
    bool hitHold = false;
    float hitTimer = 0;
    std::string name_;
    BeadAttack* prevLive_ = nullptr;
    BeadAttack* nextLive_ = nullptr;
};
