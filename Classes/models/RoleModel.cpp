#include "Classes/models/RoleModel.h"

#include <cctype>
#include <cstdlib>

#include "Classes/combat/BuffControl.h"
#include "Classes/combat/SkillData.h"
#include "Classes/models/EncryptUtil.h"
#include "Classes/models/TransformType.h"
#include "Classes/script/LuaManage.h"

namespace {

// Empties an owned array and gives back the role's reference.
void emptyAndRelease(LuaArray*& arr) {
    if (!arr) return;
    arr->removeAllObjects();
    lune::releaseAndClear(arr);
}

int wholeNumber(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

// A rate field: "30%" and "0.3" both give 30.
int percentField(const std::string& text) { return TransformType::FloatToInt(TransformType::getValueByPercent(text)); }

}  // namespace

RoleModel* RoleModel::create() { return lune::autoreleased(new RoleModel()); }

RoleModel::RoleModel() {
    setIntValueDic("proColor", -1, true);
    for (const char* key : {"modelType", "nowExp", "eatExp", "level", "maxLevel", "needMoney"}) {
        setIntValueDic(key, 0, true);
    }
    setMaxHealth(0, true);
    setHealth(0, true);
    setAttack(0, true);
    setDefense(0, true);
    setRecover(0, true);
    setMaxDefenseValue(0, true);
    setDefenseValue(0, true);
    setZhuangshengId("");
    setMyKemuId("");
    // -1 keeps an unset weak point apart from job 0, which a job field of 6 gives in
    // setWeakPointInfo.
    setIntValueDic("weakpoint", -1, true);
    // Stored encoded from the start, so getShildRate can decode it before any shield is
    // configured.
    shildRate = EncryptUtil::getEncryptStr(0);
    // Made with new, so the role holds the creation reference itself; the destructor gives it
    // back.
    buffArr = new LuaArray();
    tiaojianBuffArr = new LuaArray();
    allPartDic = new LuaDictionary();
}

RoleModel::~RoleModel() {
    // Buffs and skills may still be held by a script or a bead; emptying first means they no longer
    // keep each other alive through this role.
    emptyAndRelease(buffArr);
    emptyAndRelease(tiaojianBuffArr);
    emptyAndRelease(enemySkillArr);
    emptyAndRelease(teshu_skillDataArr);
    // The inner lists are emptied too: one still held elsewhere would otherwise go on holding its
    // skills after the role is gone.
    if (sumingSkillArr) {
        for (int i = 0; i < sumingSkillArr->count(); ++i) {
            if (auto* list = dynamic_cast<LuaArray*>(sumingSkillArr->getObjectAtIndex(i))) list->removeAllObjects();
        }
        emptyAndRelease(sumingSkillArr);
    }
    lune::releaseAndClear(shieldSkill);
    lune::releaseAndClear(weakPointSkill);
    lune::releaseAndClear(fangSkill);
    lune::releaseAndClear(xixueSkill);
    if (allPartDic) allPartDic->removeAllObjects();
    lune::releaseAndClear(allPartDic);
    if (equipeDic) equipeDic->removeAllObjects();
    lune::releaseAndClear(equipeDic);
}

// --- defences ---

void RoleModel::setShildColorArr(const std::string& text) {
    const std::vector<std::string> fields = TransformType::StringSplit(text, "_");
    if (fields.size() != 2) return;
    // The rate is taken as a plain number, without the scaling of percentField: "30_125" stores
    // 30, then the colours 0, 1 and 4.
    shildRate = EncryptUtil::getEncryptStr(TransformType::FloatToInt(std::strtof(fields[0].c_str(), nullptr)));
    shildColorArr.clear();
    for (const char c : fields[1]) {
        if (!std::isdigit(static_cast<unsigned char>(c))) continue;
        shildColorArr.push_back(EncryptUtil::getEncryptStr((c - '0') - 1));
    }
    if (ownerView) ownerView->updataShowShied();
}

// The result is true only when the three values were stored, so the callers redraw only then.
// Targets split between 5 and 6: "0.3_8" gives rate 30, type 2, target 2, while "30%_3" gives rate
// 30, type 1, target 2.
bool RoleModel::setTriggerInfo(const std::string& text, const char* rateKey, const char* typeKey,
                               const char* targetKey) {
    if (getIntValueDic(targetKey) >= 1) return false;
    const std::vector<std::string> fields = TransformType::StringSplit(text, "_");
    if (fields.size() != 2) return false;
    const int target = wholeNumber(fields[1]);
    setIntValueDic(rateKey, percentField(fields[0]), true);
    if (target > 5) {
        setIntValueDic(typeKey, 2, true);
        setIntValueDic(targetKey, target - 6, true);
    } else {
        setIntValueDic(typeKey, 1, true);
        setIntValueDic(targetKey, target - 1, true);
    }
    return true;
}

void RoleModel::setFangshangInfo(const std::string& text) {
    if (setTriggerInfo(text, "fangRate", "fangTargetType", "fangTarget") && ownerView) ownerView->updataFanShangShow();
}

void RoleModel::setXiXueInfo(const std::string& text) {
    if (setTriggerInfo(text, "xixueRate", "xixueTargetType", "xixueTarget") && ownerView) ownerView->updataXiXueShow();
}

void RoleModel::setWeakPointInfo(const std::string& text) {
    if (getWeakPoint() >= 1) return;
    const std::vector<std::string> fields = TransformType::StringSplit(text, "_");
    if (fields.size() != 3) return;
    const int state = wholeNumber(fields[2]);
    setWeakPointRate(percentField(fields[0]));
    setWeakPoint(wholeNumber(fields[1]) - 6);
    setWeakPointState(state);
    if (ownerView) {
        // The view numbers its states differently: the role's state 1 is passed as 2, other states
        // as 1. It must have its state before updataWeakPoint redraws. "0.3_8_1" stores rate 30,
        // job 2 and state 1, and passes 2.
        ownerView->setWeakPointState(state == 1 ? 2 : 1);
        ownerView->updataWeakPoint();
    }
}

int RoleModel::getNowShildColor() const {
    // 0 is also the colour of digit 1, so getShildColorCount is what tells whether a shield is
    // left.
    return shildColorArr.empty() ? 0 : EncryptUtil::getIntByString(shildColorArr.front());
}

int RoleModel::getShildColorAt(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= shildColorArr.size()) return 0;
    return EncryptUtil::getIntByString(shildColorArr[static_cast<std::size_t>(i)]);
}

bool RoleModel::removeNowShildColor() {
    if (shildColorArr.empty()) return false;
    // The shields behind move up one index, so the next one becomes the current colour.
    shildColorArr.erase(shildColorArr.begin());
    return true;
}

int RoleModel::getShildRate() const { return EncryptUtil::getIntByString(shildRate); }

void RoleModel::setShildRate(int rate) { shildRate = EncryptUtil::getEncryptStr(rate); }

// --- skills ---

ModelProBase* RoleModel::getSkillData() const { return dynamic_cast<ModelProBase*>(getObjValueDic(kNormalSkillKey)); }

void RoleModel::setSkillData(ModelProBase* skill) { setObjValueDic(kNormalSkillKey, skill); }

ModelProBase* RoleModel::getLeadSkillData() const { return dynamic_cast<ModelProBase*>(getObjValueDic(kLeadSkillKey)); }

void RoleModel::setLeadSkillData(ModelProBase* skill) { setObjValueDic(kLeadSkillKey, skill); }

void RoleModel::creat_enemySkillArr() {
    if (enemySkillArr) {
        // Emptied in place, so pointers taken from get_enemySkillArr stay valid.
        enemySkillArr->removeAllObjects();
    } else {
        enemySkillArr = new LuaArray();
    }
}

// --- parts and equipment ---

void RoleModel::initEquipeDic() {
    if (!equipeDic) equipeDic = new LuaDictionary();
}

void RoleModel::setOwnerBead(Bead* bead, BadgeView* view) {
    // Neither pointer is retained, so a bead that goes away first must clear both; the defence
    // setters call through the view whenever it is set.
    ownerBead = bead;
    ownerView = view;
}

// ===== skills and buffs at work =====

void RoleModel::creatSkillArrByType(const std::string& type) {
    if (type == "teshu_skill") {
        if (!teshu_skillDataArr) teshu_skillDataArr = new LuaArray();
    } else if (type == "sumingSkill") {
        if (!sumingSkillArr) {
            sumingSkillArr = new LuaArray();
            for (int i = 0; i < kSumingListCount; ++i) sumingSkillArr->addObject(LuaArray::create());
        } else {
            // Only the inner lists are emptied; clearing the outer array would lose the six slots
            // themselves.
            for (int i = 0; i < sumingSkillArr->count(); ++i) {
                if (auto* list = dynamic_cast<LuaArray*>(sumingSkillArr->getObjectAtIndex(i))) list->removeAllObjects();
            }
        }
    }
}

SkillData* RoleModel::getActiveSpSkill() {
    LuaManage* host = LuaManage::sharedHD(false);
    if (!host || !host->callScriptFor<bool>("getGongnengIsOpen", "spskill").value_or(false)) return nullptr;
    if (getBeadType() != 4) {
        auto* skill = dynamic_cast<SkillData*>(getObjValueDic(kSpSkillKey));
        return skill && skill->checkCanUse() ? skill : nullptr;
    }
    if (!enemySkillArr) return nullptr;
    for (int i = 0; i < enemySkillArr->count(); ++i) {
        auto* skill = dynamic_cast<SkillData*>(enemySkillArr->getObjectAtIndex(i));
        if (skill && skill->checkCanUse()) return skill;
    }
    return nullptr;
}

void RoleModel::addBeiDongBuff() {
    const int camp = getIntValueDic("camp");
    if (auto* normal = dynamic_cast<SkillData*>(getObjValueDic(kNormalSkillKey))) normal->setIntValueDic("camp", camp, true);
    if (!teshu_skillDataArr) return;
    // Held: a skill may change the list it came from.
    lune::Ref<LuaArray> skills(LuaArray::create());
    // The loop below runs over this copy, so an entry added or removed by useSkill does not shift
    // the ones still to come.
    for (int i = 0; i < teshu_skillDataArr->count(); ++i) skills->addObject(teshu_skillDataArr->getObjectAtIndex(i));
    for (int i = 0; i < skills->count(); ++i) {
        auto* skill = dynamic_cast<SkillData*>(skills->getObjectAtIndex(i));
        if (!skill || !skill->getIsActively() || skill->getIntValueDic("usetime") != 0) continue;
        // Stored before useSkill, so the skill can read its side while it runs.
        skill->setIntValueDic("camp", camp, true);
        skill->useSkill();
    }
}

void RoleModel::runBuff(lune::Object* /*payload*/) { BuffControl::runBuffByType(this, 4); }

void RoleModel::runBuffByType() { BuffControl::runBuffByType(this, getBeadType()); }
