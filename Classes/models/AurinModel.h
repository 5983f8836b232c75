// One of the player's Aurin units: a role with talent and Aurin skills, an activation state and the
// share of attack and health it lends in battle.
#pragma once

#include <string>

#include "Classes/models/RoleModel.h"
#include "Classes/script/LuaArray.h"

class AurinModel : public RoleModel {
public:
    static AurinModel* create();
    AurinModel();
    ~AurinModel() override;

    LuaArray* getTianfuSkill() const { return tianfuSkillList; }
    LuaArray* getAurinSkill() const { return aurinSkillList; }

    bool getIsActively() const { return isActively; }
    void setIsActively(bool value) { isActively = value; }
    bool getInFight() const { return inFight; }
    void setInFight(bool value) { inFight = value; }

    int getAttPro() const;
    void setAttPro(int value);
    int getHpPro() const;
    void setHpPro(int value);
    int getActiveLevel() const;
    void setActiveLevel(int value);
    std::string getActiveItemId() const;
    void setActiveItemId(const std::string& id);
    int getActiveItemCount() const;
    void setActiveItemCount(int value);

protected:
    LuaArray* tianfuSkillList;
    LuaArray* aurinSkillList;
    bool isActively = false;
    bool inFight = false;
    // Encoded value texts.
    std::string attPro;
    std::string hpPro;
    std::string activeLevel;
    std::string activeItemId;
    std::string activeItemCount;
};
