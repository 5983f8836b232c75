// What skills and buffs need from the battle on screen. The battle layer implements this and hands it
// to Fight_skill::setStage for the length of a battle (and clears it with setStage(nullptr) before
// it goes). Without a stage skills and buffs still change every number on the models; only what
// needs the grid (finding beads, effects, pop-ups, ending a monster's attack) is left out.
//
// A "bead" here is the battle's combatant object on the grid; skills and buffs never look inside
// it, they ask the stage. A role outside the grid (a team member) is a RoleModel.
#pragma once

#include <string>

#include "engine/core/Object.h"

class BuffModel;
class LuaArray;
class ModelBase;
class RoleModel;
class SkillData;

class SkillStage {
public:
    virtual ~SkillStage() = default;

    // --- beads ---
    // The bead's model; none when `obj` is not a bead of this battle.
    virtual RoleModel* beadModel(lune::Object* obj) = 0;
    // Appends every live bead of `camp` and `beadType` (4: every monster, whatever its camp),
    // filtered by each non-zero colour, job and area.
    virtual void getNowBeadByInfo(int camp, int beadType, int colour, int job, int area, LuaArray* out) = 0;
    // The bead showing a role on the grid, or none (a team member outside the grid).
    virtual lune::Object* beadOfRole(RoleModel* role) = 0;
    // The side has a grid of heroes of its own (camp 2 in a player-versus-player battle).
    virtual bool hasOwnGrid(int camp) = 0;
    // The bead the player aimed at, or none.
    virtual lune::Object* targetBead() = 0;
    // The chain being drawn or attacking, first bead first (may be empty, never none).
    virtual LuaArray* linkArr() = 0;
    // The side's shared player model (health of the whole side), or none.
    virtual ModelBase* sidePlayerModel(int camp) = 0;
    // The role under `key` in the side's team dictionary ("1" … "4", "13"), or none.
    virtual RoleModel* teamRole(int camp, const std::string& key) = 0;
    // A monster's current skill (its countdown on screen), or none.
    virtual SkillData* nowSkill(lune::Object* bead) = 0;
    // A monster's chosen targets for its attack (may be empty or none).
    virtual LuaArray* monsterTargets(lune::Object* bead) = 0;

    // --- what skills do to beads ---
    virtual void changeBeadColor(lune::Object* bead, int colour) = 0;
    // A damage skill without an owner bead hits the bead directly.
    virtual void behitByAttackSkill(lune::Object* bead, SkillData* skill) = 0;
    // A health tick of the buff: negative is damage.
    virtual void behitByBuff(lune::Object* bead, BuffModel* buff, int amount) = 0;
    // A monster heals itself; a side adds to its pending healing (and shows it).
    virtual void reHealthEnemy(lune::Object* bead, int amount) = 0;
    virtual void addPendingHealing(int camp, int amount) = 0;
    // A monster's damage skill counts one more hit to wait for.
    virtual void addEnemyAttackCount(lune::Object* bead) = 0;
    // A monster whose skill did no damage ends its attack after `delay` seconds.
    virtual void attackEnd(lune::Object* bead, float delay) = 0;
    virtual void refreshBeadInfo(lune::Object* bead) = 0;
    virtual void refreshAllBeadInfo() = 0;
    virtual void setInSkillTime(bool on) = 0;
    // The name a bead goes by in the battle's record ("" when the stage keeps none).
    virtual std::string recordName(lune::Object* /*bead*/) { return std::string(); }

    // --- effects ---
    // On the effect layer at the caster's effect point, facing as the caster; its duration.
    virtual float showCasterEffect(lune::Object* bead, const std::string& name) = 0;
    // As a child of the bead at its effect offset; `movedForHeadDown` moves "_head"/"_down" names.
    virtual void showEffectOnBead(lune::Object* bead, const std::string& name, bool movedForHeadDown) = 0;
    // A lasting effect as a child of the bead at its effect offset, moved for "_head"/"_down" names
    // (retained by the buff that shows it), or none.
    virtual lune::Object* addLastingEffect(lune::Object* bead, const std::string& name) = 0;
    virtual void removeLastingEffect(lune::Object* effect) = 0;
};
