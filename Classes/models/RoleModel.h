// A role: a hero, a monster, a bead's numbers or the player. Adds to ModelBase the defences a monster
// can carry (shield colours, weak point, reflect, absorb), where the role's skills and buffs are kept,
// its parts and equipment, and the bead that shows it on the grid.
//
// Skills are held as ModelProBase objects (a skill is a keyed store): the four role skills under the
// store keys "nomal_skills", "zhangmen_skills", "sp_skills" and "front_skills", the monster's ordered
// skills, the special skills, the six suming lists and the four defence skills in fields.
#pragma once

#include <string>
#include <vector>

#include "Classes/models/ModelBase.h"
#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaDictionary.h"

class Bead;
class SkillData;

class RoleModel : public ModelBase {
public:
    // What the bead showing a role redraws when one of the role's defences is configured. The bead
    // that owns the role implements it and hands itself over with setOwnerBead.
    class BadgeView {
    public:
        virtual ~BadgeView() = default;
        virtual void updataShowShied() = 0;
        virtual void updataFanShangShow() = 0;
        virtual void updataXiXueShow() = 0;
        virtual void updataWeakPoint() = 0;
        virtual void setWeakPointState(int state) = 0;
    };

    // The keys of the four role skills in the keyed store.
    static constexpr const char* kNormalSkillKey = "nomal_skills";
    static constexpr const char* kLeadSkillKey = "zhangmen_skills";
    static constexpr const char* kSpSkillKey = "sp_skills";
    static constexpr const char* kFrontSkillKey = "front_skills";
    // Number of lists in sumingSkillArr.
    static constexpr int kSumingListCount = 6;

    static RoleModel* create();
    RoleModel();
    ~RoleModel() override;

    // --- defences ---

    // "rate_digits": the damage rate, and one shield per digit d (colour d - 1), the first in front.
    // Replaces the list; any other number of fields is ignored.
    void setShildColorArr(const std::string& text);
    // "rate_target": target above 5 is a job (target - 6), else a colour (target - 1). Only while
    // no reflect trigger is set; any other number of fields is ignored.
    void setFangshangInfo(const std::string& text);
    // The same for absorbing.
    void setXiXueInfo(const std::string& text);
    // "rate_job_state": the job is job - 6; state 1 shows the weak point from the start. Only while
    // no weak point is set; any other number of fields is ignored.
    void setWeakPointInfo(const std::string& text);

    // The shield in front, 0 without shields.
    int getNowShildColor() const;
    int getShildColorCount() const { return static_cast<int>(shildColorArr.size()); }
    int getShildColorAt(int i) const;
    // Takes the front shield off; false when there was none.
    bool removeNowShildColor();
    // Percent of the damage that passes while any shield is up.
    int getShildRate() const;
    void setShildRate(int rate);

    int getWeakPoint() const { return getIntValueDic("weakpoint"); }
    void setWeakPoint(int job) { setIntValueDic("weakpoint", job, true); }
    int getWeakPointRate() const { return getIntValueDic("weakpointRate"); }
    void setWeakPointRate(int rate) { setIntValueDic("weakpointRate", rate, true); }
    int getWeakPointState() const { return getIntValueDic("weakpointState"); }
    void setWeakPointState(int state) { setIntValueDic("weakpointState", state, true); }
    int getFangTarget() const { return getIntValueDic("fangTarget"); }
    int getFangTargetType() const { return getIntValueDic("fangTargetType"); }
    int getFangRate() const { return getIntValueDic("fangRate"); }
    int getXixueTarget() const { return getIntValueDic("xixueTarget"); }
    int getXixueTargetType() const { return getIntValueDic("xixueTargetType"); }
    int getXixueRate() const { return getIntValueDic("xixueRate"); }

    // --- skills (objects in the store and in fields; each held with one reference) ---

    ModelProBase* getSkillData() const;
    void setSkillData(ModelProBase* skill);
    ModelProBase* getLeadSkillData() const;
    void setLeadSkillData(ModelProBase* skill);

    ModelProBase* getShieldSkill() const { return shieldSkill; }
    void setShieldSkill(ModelProBase* skill) { lune::assignRetained(shieldSkill, skill); }
    ModelProBase* getWeakPointSkill() const { return weakPointSkill; }
    void setWeakPointSkill(ModelProBase* skill) { lune::assignRetained(weakPointSkill, skill); }
    ModelProBase* getFangSkill() const { return fangSkill; }
    void setFangSkill(ModelProBase* skill) { lune::assignRetained(fangSkill, skill); }
    ModelProBase* getXixueSkill() const { return xixueSkill; }
    void setXixueSkill(ModelProBase* skill) { lune::assignRetained(xixueSkill, skill); }

    // A monster's skills in the order it uses them; none until creat_enemySkillArr.
    LuaArray* get_enemySkillArr() const { return enemySkillArr; }
    // Makes the list when there is none, else empties it.
    void creat_enemySkillArr();
    LuaArray* get_teshu_skillDataArr() const { return teshu_skillDataArr; }
    // An array of kSumingListCount arrays, or none.
    LuaArray* get_sumingSkillArr() const { return sumingSkillArr; }

    // --- buffs ---

    // The buffs whose changes are on the role, and those still waiting for their conditions.
    LuaArray* getBuffArr() const { return buffArr; }
    LuaArray* getTiaojianBuffArr() const { return tiaojianBuffArr; }

    // --- parts and equipment ---

    LuaDictionary* getAllPartDic() const { return allPartDic; }
    // None until initEquipeDic.
    LuaDictionary* get_equipeDic() const { return equipeDic; }
    // Makes the equipment dictionary once; later calls keep it.
    void initEquipeDic();

    // --- the bead showing this role (not owned) ---

    Bead* getOwnerBead() const { return ownerBead; }
    // The bead and its badge view (usually the same object); none for both clears them.
    void setOwnerBead(Bead* bead, BadgeView* view);

    // ===== skills and buffs at work (Classes/combat) =====

    // "teshu_skill": the special skills' list, made once. "sumingSkill": six empty lists, or the
    // six emptied when they exist. Other names do nothing.
    void creatSkillArrByType(const std::string& type);
    // The special skill to offer now, when the scripts have the feature "spskill" open: a hero's
    // "sp_skills" skill, a monster's first usable skill of its ordered list; else none.
    SkillData* getActiveSpSkill();
    // Passive skills at battle start: the normal skill takes the role's side; every active special
    // skill not used yet ("usetime" 0) takes it and is used.
    void addBeiDongBuff();
    // A monster's round of buffs (the "enemy_run_buff" listener): buffs of bead type 4.
    void runBuff(lune::Object* payload);
    // The role's buffs for its own bead type.
    void runBuffByType();

protected:
    // Encoded value texts of the shield colours, front first.
    std::vector<std::string> shildColorArr;
    std::string shildRate;

    LuaArray* enemySkillArr = nullptr;
    LuaArray* teshu_skillDataArr = nullptr;
    LuaArray* sumingSkillArr = nullptr;
    ModelProBase* shieldSkill = nullptr;
    ModelProBase* weakPointSkill = nullptr;
    ModelProBase* fangSkill = nullptr;
    ModelProBase* xixueSkill = nullptr;

    LuaArray* buffArr = nullptr;
    LuaArray* tiaojianBuffArr = nullptr;

    LuaDictionary* allPartDic = nullptr;
    LuaDictionary* equipeDic = nullptr;

    Bead* ownerBead = nullptr;
    BadgeView* ownerView = nullptr;

private:
    // A reflect or absorb trigger from "rate_target" into the three keys given.
    bool setTriggerInfo(const std::string& text, const char* rateKey, const char* typeKey, const char* targetKey);
};
