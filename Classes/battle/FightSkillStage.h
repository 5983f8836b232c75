// What skills and buffs reach of the battle on screen: the battle layer's beads, sides and chain,
// and what a skill does to a bead (colour, hits, healing, effects). The battle layer makes one and
// hands it to the skills for the length of the battle.
#pragma once

#include "Classes/combat/SkillStage.h"

class FightLayer;

class FightSkillStage : public SkillStage {
public:
    explicit FightSkillStage(FightLayer* layer) : layer_(layer) {}

    RoleModel* beadModel(lune::Object* obj) override;
    void getNowBeadByInfo(int camp, int beadType, int colour, int job, int area, LuaArray* out) override;
    lune::Object* beadOfRole(RoleModel* role) override;
    bool hasOwnGrid(int camp) override;
    lune::Object* targetBead() override;
    LuaArray* linkArr() override;
    ModelBase* sidePlayerModel(int camp) override;
    RoleModel* teamRole(int camp, const std::string& key) override;
    SkillData* nowSkill(lune::Object* bead) override;
    LuaArray* monsterTargets(lune::Object* bead) override;

    void changeBeadColor(lune::Object* bead, int colour) override;
    void behitByAttackSkill(lune::Object* bead, SkillData* skill) override;
    void behitByBuff(lune::Object* bead, BuffModel* buff, int amount) override;
    void reHealthEnemy(lune::Object* bead, int amount) override;
    void addPendingHealing(int camp, int amount) override;
    void addEnemyAttackCount(lune::Object* bead) override;
    void attackEnd(lune::Object* bead, float delay) override;
    void refreshBeadInfo(lune::Object* bead) override;
    void refreshAllBeadInfo() override;
    void setInSkillTime(bool on) override;
    std::string recordName(lune::Object* bead) override;

    float showCasterEffect(lune::Object* bead, const std::string& name) override;
    void showEffectOnBead(lune::Object* bead, const std::string& name, bool movedForHeadDown) override;
    lune::Object* addLastingEffect(lune::Object* bead, const std::string& name) override;
    void removeLastingEffect(lune::Object* effect) override;

private:
    FightLayer* layer_;
};
