// Skills at work: the target grammar, finding the beads a skill reaches, its trigger conditions, the
// buff it gives, and using it. All static; the battle on screen is reached through the SkillStage
// set for the length of a battle.
#pragma once

#include <string>
#include <vector>

#include <json/value.h>

#include "Classes/combat/SkillData.h"

class BuffModel;
class LuaArray;
class RoleModel;
class SkillStage;

class Fight_skill {
public:
    // The battle the skills act in (not owned); none outside a battle.
    static void setStage(SkillStage* stage);
    static SkillStage* getStage();

    // A skill of that id from the scripts ("SkillDataModel_creatSkillData"); the settings stay here.
    static SkillData* creatSkillData(const std::string& id, const Json::Value& settings);
    // An empty sub-skill array, then the scripts fill the skill from the settings.
    static void initSkillData(SkillData* skill, const Json::Value& settings);
    // A new skill of the same id (the scripts decide what else it takes over).
    static SkillData* copySkillData(SkillData* skill);

    // Target codes.
    enum TargetCode {
        kSelf = 0,
        kOwnHeroes = 1,
        kOwnHealBeads = 3,
        kOpposingSide = 4,
        kColourList = 300,
        kJobList = 301,
        kAreaList = 302,
        kPairList = 303,
        kCasterBead = 500,
        kLineUp = 501,
    };
    // Target text (tokens separated by "," or the full-width comma) to target map. A token that
    // holds no number is skipped and logged "skill target is error: <token>".
    static SkillData::TargetMap getTargetMapByStr(const std::string& text);
    static void initSkillTargetByStr(SkillData* skill, const std::string& text);

    // Beads (and team roles) a skill of side `camp` may reach; autoreleased.
    static LuaArray* getSkillTargetArr(int camp, const SkillData::TargetMap& map, lune::Object* caster,
                                       RoleModel* casterRole);
    // Five ints per record: bead type, colour, job, area, camp (0 in a place: every one).
    static std::vector<int> getBuffTargetArr(int camp, const SkillData::TargetMap& map);

    // Condition items.
    enum ConditionItem { kHealth = 1, kDefenseValue = 2, kChainLast = 3, kChainFirst = 4, kChainLength = 5 };
    // The chance (percent) against a draw of 0..99, then every condition.
    static bool checkSatisfactory(lune::Object* bead, int camp, float chance, const std::vector<int>& items,
                                  const std::vector<int>& directions, const std::vector<int>& valueTypes,
                                  const std::vector<int>& values);

    // Uses one (sub-)skill of side `camp` cast by `caster` (a bead, or none); the seconds the
    // caster's effect lasts.
    static float useSkill(SkillData* skill, lune::Object* caster, int camp, int unused = 0);
    // The buff a skill of type 3 or 5 gives (autoreleased), none for the other types.
    static BuffModel* creatBuffModel(SkillData* skill);
    // A role's active skill with its scripted show; the show's duration.
    static float useActiveSkill(RoleModel* role, SkillData* skill, float value);

    // What a skill does on reaching a bead; the bead class forwards its beSkill / beSKillByTiaojian
    // here. beSKillByTiaojian applies only when the skill's conditions hold.
    static bool beSkill(lune::Object* bead, SkillData* skill);
    static bool beSKillByTiaojian(lune::Object* bead, SkillData* skill);

    // A bead going away: the model's skills that it owned are left without an owner (they keep no
    // reference to it).
    static void forgetOwnerBead(RoleModel* model, lune::Object* bead);

    // Effect names a skill carries in its keyed store (plain texts).
    static std::string effectName(const ModelProBase* model, const char* key);
};
