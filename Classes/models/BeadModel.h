// The numbers of one bead on the battle grid: a role plus a monster's growth, size, drops and skill
// ids. Every own value is held as encoded value text and decoded on each read.
#pragma once

#include <string>

#include "Classes/models/RoleModel.h"

class BeadModel : public RoleModel {
public:
    static BeadModel* create();
    BeadModel();
    ~BeadModel() override;

    // A bead model with a hero's numbers: the role's keyed values, its effective fighting numbers,
    // full health, and its "sp_skills" and "front_skills" objects (shared, not copied). None for none.
    static BeadModel* creatBeadModelByRoleMode(RoleModel* role);

    // "level"; maximum health level * healthGrow + healthInit and full health; attack and defence
    // grow by level * grow + init on top of what they already are.
    void setMonsterLevel(int level);

    std::string getSkillID_1() const;
    void setSkillID_1(const std::string& id);
    std::string getSkillID_2() const;
    void setSkillID_2(const std::string& id);
    std::string getSkillID_3() const;
    void setSkillID_3(const std::string& id);
    int getSkillInitCD() const;
    void setSkillInitCD(int value);
    int getBeadState() const;
    void setBeadState(int value);
    int getCanBeHitNum() const;
    void setCanBeHitNum(int value);
    int getHealthInit() const;
    void setHealthInit(int value);
    int getAttackInit() const;
    void setAttackInit(int value);
    int getDefenseInit() const;
    void setDefenseInit(int value);
    int getHealthGrow() const;
    void setHealthGrow(int value);
    int getAttackGrow() const;
    void setAttackGrow(int value);
    int getDefenseGrow() const;
    void setDefenseGrow(int value);
    int getMonsterType() const;
    void setMonsterType(int value);
    // Cells per side of a monster.
    int getBeadSize() const;
    void setBeadSize(int value);
    int getBeadHeight() const;
    void setBeadHeight(int value);
    int getDropRate() const;
    void setDropRate(int value);
    // Loot boxes dropped.
    int getDropNums() const;
    void setDropNums(int value);
    int getRoundID() const;
    void setRoundID(int value);
    int getDropMoneyRate() const;
    void setDropMoneyRate(int value);
    // Coins dropped.
    int getDropMoneyNum() const;
    void setDropMoneyNum(int value);

    // Where the next monster skill is taken from in get_enemySkillArr.
    int getSkillCursor() const { return skillCursor; }
    void setSkillCursor(int cursor) { skillCursor = cursor; }

protected:
    // Encoded value texts.
    std::string skillID_1;
    std::string skillID_2;
    std::string skillID_3;
    std::string skillInitCD;
    std::string beadState;
    std::string canBeHitNum;
    std::string healthInit;
    std::string attackInit;
    std::string defenseInit;
    std::string healthGrow;
    std::string attackGrow;
    std::string defenseGrow;
    std::string monsterType;
    std::string beadSize;
    std::string beadHeight;
    std::string dropRate;
    std::string dropNums;
    std::string roundID;
    std::string dropMoneyRate;
    std::string dropMoneyNum;

    int skillCursor = 0;
};
