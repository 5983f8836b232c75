// What the combatants ask of the battle manager: how the battle was entered and is played, its
// state values and totals, and the combat formulas a hit is worked with. The battle manager is the
// one implementation; the combatants reach it here so they need none of its start-up and levels.
#pragma once

#include <string>

class ModelBase;

class BattleRules {
public:
    // How the battle was entered.
    enum EnterType : int { kEnterLevel = 1, kEnterFriendBoss = 2, kEnterTutorial = 3, kEnterPvp = 4, kEnterPvp2 = 5 };
    // How the player's side is played.
    enum OperateType : int { kOperateByHand = 1, kOperateAuto = 2 };
    // "fightState".
    enum FightState : int { kStatePrepared = 1, kStateWon = 2, kStateLost = 3, kStateInPlay = 4 };
    // Outcome of one attack.
    enum AttackResult : int { kHitNormal = 0, kHitDodged = 1, kHitBlocked = 2, kHitCritical = 3 };

    // The battle manager, made on first use; the manager when there is one, else null.
    static BattleRules* getInstance();
    static BattleRules* current();

    // Configuration and state values by key; a key never set reads as 0. replace true stores the
    // value, false adds it to the stored one.
    virtual int getIntValueDic(const std::string& key) const = 0;
    virtual void setIntValueDic(const std::string& key, int value, bool replace) = 0;
    virtual int getFightState() const = 0;
    virtual int getEnterType() const = 0;
    virtual int getOperateType() const = 0;

    // Totals of the battle in progress (replace false adds).
    virtual void setTotalScore(int value, bool replace) = 0;
    virtual void setTotalHurt(int value, bool replace) = 0;
    virtual void setDropMoneyNum(int value, bool replace) = 0;

    // The first of dodge, block and critical that happens (an AttackResult).
    virtual int getAttackResurt(const ModelBase* attacker, const ModelBase* defender) const = 0;
    // A change after the hit kind's rate.
    virtual int getEndHurt(int hurt, int result) const = 0;
    // The rate of a chain of n beads.
    virtual float getAttackLinkRate(int n) const = 0;
    virtual int getAttackScore(int chainLength, int damage) const = 0;

protected:
    ~BattleRules() = default;
};
