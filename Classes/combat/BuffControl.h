// Buffs on one role: adding (applied at once, or pending while their conditions do not hold), one
// round of a buff, removal with everything taken back, and the cleanings by wave, death, property,
// skill or all at once. All static.
#pragma once

class BuffModel;
class RoleModel;
class SkillData;

class BuffControl {
public:
    // Round states with a rule of their own.
    static constexpr int kHealthTick = 14;
    static constexpr int kStun = 17;
    static constexpr int kGuarded = 18;  // no attack, and harmful buffs are refused
    static constexpr int kNoLink = 19;
    static constexpr int kSilence = 20;
    static constexpr int kFurtherState = 21;
    // Clean types ("buffCleanType").
    static constexpr int kCleanByWave = 1;
    static constexpr int kCleanByDeath = 2;

    // False when nothing was applied: no buff, applied already, refused, pending, or a buff that
    // only hands a special text (101 to 104) to the role.
    static bool addBuff(RoleModel* role, BuffModel* buff);
    // Takes the buff's changes back (when applied) and drops it from the role.
    static void deleteBuff(RoleModel* role, BuffModel* buff);
    // One round: the health tick and round states, then the count down; at 0 remaining it goes.
    static void runOneBuff(RoleModel* role, BuffModel* buff);
    // Every buff of the role, when the role's bead type is `beadType`: applied ones, then pending.
    static void runBuffByType(RoleModel* role, int beadType);
    static void cleanBuffByWave(RoleModel* role);
    static void cleanBuffByDied(RoleModel* role);
    static void cleanBuffByType(RoleModel* role, int property);
    static void cleanBuffBySkill(RoleModel* role, SkillData* skill);
    static void cleanAllBuff(RoleModel* role);
    // The buff's lasting effect ("chixu_texiao") on the role's bead.
    static void initBuffEff(RoleModel* role, BuffModel* buff);
    static void initAllBuffEff(RoleModel* role);
    // Tries the pending buffs again.
    static void checkBuffWithTiaojianArr(RoleModel* role);
};
