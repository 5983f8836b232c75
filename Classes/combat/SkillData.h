// A skill: a keyed-store model made and filled by the scripts, owned by a bead or a role, cooling
// down by battle rounds, with a target description, trigger conditions and sub-skills that do the
// work. Numbers are held as encoded value text and decoded on each read.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Classes/models/ModelProBase.h"
#include "Classes/models/ProAddValues.h"

class LuaArray;
class RoleModel;

class SkillData : public ModelProBase {
public:
    // Skill types.
    enum Type {
        kChangeColor = 1,
        kHeal = 2,
        kGiveBuff = 3,
        kCleanBuff = 4,
        kGlobalBuff = 5,
        kPushCooldown = 6,
        kDamage = 7,
    };
    // An affectRound of this value: usable while cooling, and a monster's attack is not ended by it.
    static constexpr int kFreeRound = -2;

    static SkillData* create();
    SkillData();
    ~SkillData() override;

    // Not retained (the owner holds the skill). Also set on every sub-skill. A monster owner also
    // puts a skill with sub-skills on the round listener (without touching the cooldown).
    void setMyOwner(lune::Object* bead);
    lune::Object* getMyOwner() const { return myOwner_; }
    void setMyRoleOwner(RoleModel* role);
    RoleModel* getMyRoleOwner() const { return myRoleOwner_; }

    // The sub-skills (retained); none until made.
    void creatMySkillArr();
    LuaArray* getMySkillArr() const { return mySkillArr_; }

    bool getCdIng() const { return cdIng_; }
    void setCDIng(bool on) { cdIng_ = on; }
    bool getIsActively() const { return isActively_; }
    void setIsActively(bool on) { isActively_ = on; }
    bool getInFight() const { return inFight_; }
    void setInFight(bool on) { inFight_ = on; }

    // Entering the fight listens to "changeround" and starts cooling from 0; leaving stops listening.
    void fightInit(bool enter);
    // The round tick ("changeround").
    void cdConst(lune::Object* payload);
    bool checkCanUseDirect() const;
    bool checkCanUse() const;
    // useSkillDirect when checkCanUse holds; 1 when used, 0 otherwise.
    int useSkill();
    int useSkillDirect();

    // Skills listening to round changes ("now inFight skill num is %d" is logged).
    static int getNowInFightNums();
    // Live skills (debug).
    static int liveSkillNum();

    std::string getSkillID() const;
    void setSkillID(const std::string& id);
    int getSkillLevel() const;
    void setSkillLevel(int value, bool replace);
    // Cooldown in rounds ("cool_huihe").
    int getSkillCD() const;
    void setSkillCD(int value, bool replace);
    // Rounds counted since the last use.
    int getCurrentCD() const;
    void setCurrentCD(int value, bool replace);
    std::string getSkillName() const { return skillName_; }
    void setSkillName(const std::string& text) { skillName_ = text; }
    std::string getSkillInfo() const { return skillInfo_; }
    void setSkillInfo(const std::string& text) { skillInfo_ = text; }
    std::string getSkillEffName() const { return skillEffName_; }
    void setSkillEffName(const std::string& text) { skillEffName_ = text; }
    int getSkillType() const;
    void setSkillType(int value);
    int getSkillAttackConst() const;
    void setSkillAttackConst(int value);
    int getTagetNum() const;
    void setTagetNum(int value);
    int getAffectRound() const;
    void setAffectRound(int value, bool replace);
    int getSkillRandom() const;
    void setSkillRandom(int value, bool replace);
    int getBuffRandom() const;
    void setBuffRandom(int value, bool replace);
    int getChangeFromType() const;
    void setChangeFromType(int value);
    int getChangeToType() const;
    void setChangeToType(int value);
    int getSkillPro() const;
    void setSkillPro(int value);
    int getSkillAreaX() const;
    void setSkillAreaX(int value);
    int getSkillAreaY() const;
    void setSkillAreaY(int value);
    int getSkillAng() const;
    void setSkillAng(int value);
    std::string getSummonID() const;
    void setSummonID(const std::string& id);
    std::string getEnmeyTeyou() const;
    void setEnmeyTeyou(const std::string& text);

    // Target code → "have", "havesome" or a comma-separated token list (Fight_skill's grammar).
    using TargetMap = std::map<int, std::string>;
    const TargetMap& targetMap() const { return targetMap_; }
    void setTargetMap(TargetMap map) { targetMap_ = std::move(map); }

    // The property numbers the skill touches, in the order added.
    void addTypeDicPushBack(int pro);
    int getProCont() const { return static_cast<int>(proTypes_.size()); }
    // Outside the list logs an assertion line and gives 0.
    int getProTypeByIndex(int i) const;
    std::vector<int> proTypes() const;

    // Per property number; missing reads 0.
    int getAddValue(int pro) const { return adds_.value(pro); }
    void setAddValue(int pro, int value) { adds_.setValue(pro, value); }
    float getAddValuePercent(int pro) const { return adds_.percent(pro); }
    void setAddValuePercent(int pro, float value) { adds_.setPercent(pro, value); }

    // Conditions: item, direction, value type (1 absolute, else percent), threshold.
    void tiaojianArrPushBack(int item);
    void tiaojianTypePushBack(int direction);
    void tiaojianValueTypePushBack(int valueType);
    void tiaojianValuePushBack(const std::string& threshold);
    int getTiaojianArrConst() const { return static_cast<int>(tiaojianArr_.size()); }
    int getTiaojianTypeConst() const { return static_cast<int>(tiaojianType_.size()); }
    int getTiaojianValueTypeConst() const { return static_cast<int>(tiaojianValueType_.size()); }
    int getTiaojianValueConst() const { return static_cast<int>(tiaojianValue_.size()); }
    int getTiaojianByIndex(int i) const;
    int getTiaojianTypeByIndex(int i) const;
    int getTiaojianValueTypeByIndex(int i) const;
    int getTiaojianValueByIndex(int i) const;
    std::vector<int> conditionItems() const;
    std::vector<int> conditionDirections() const;
    std::vector<int> conditionValueTypes() const;
    std::vector<int> conditionValues() const;

    // Logs a bad value of this skill's data once (the text formatted with the value), not on every use.
    void reportOnce(const char* format, int value);

private:
    void listenRounds();
    void stopListening();
    int intField(const std::string& field) const;
    void setIntField(std::string& field, int value, bool replace);

    lune::Object* myOwner_ = nullptr;
    RoleModel* myRoleOwner_ = nullptr;
    LuaArray* mySkillArr_ = nullptr;
    bool cdIng_ = false;
    bool isActively_ = true;
    bool inFight_ = false;
    bool listening_ = false;

    std::string skillID_, skillLevel_, skillCD_, currentCD_;
    std::string skillName_, skillInfo_, skillEffName_;
    std::string skillType_, skillAttackConst_, tagetNum_, affectRound_;
    std::string skillRandom_, buffRandom_, changeFromType_, changeToType_;
    std::string skillPro_, areaX_, areaY_, ang_, summonID_, enmeyTeyou_;
    TargetMap targetMap_;
    std::vector<std::string> proTypes_;
    ProAddValues adds_;
    std::vector<std::string> tiaojianArr_, tiaojianType_, tiaojianValueType_, tiaojianValue_;
    std::vector<std::string> reported_;
};
