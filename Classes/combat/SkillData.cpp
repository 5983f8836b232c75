/*
 * Holds one skill's settings, cooldown and trigger conditions, and carries out its use. Numbers
 * and texts are stored encoded and decoded on each read. A skill joins the round event through
 * fightInit or, for an owner bead of type 4, through setMyOwner; each counted round then raises
 * the cooldown until it is full and the waiting flag drops. useSkill tests that flag, silence and
 * the conditions, restarts the cooldown and passes each sub-skill to Fight_skill. Two counters
 * shared by all skills track those alive and those in a fight, so every increment must be matched
 * by exactly one decrement.
 */
#include "Classes/combat/SkillData.h"

#include <cstdio>

#include "Classes/combat/Fight_skill.h"
#include "Classes/combat/SkillStage.h"
#include "Classes/models/BuffModel.h"
#include "Classes/models/EncryptUtil.h"
#include "Classes/models/RoleModel.h"
#include "Classes/models/TransformType.h"
#include "Classes/script/EventData.h"
#include "Classes/script/LuaArray.h"
#include "engine/core/Log.h"

namespace {

int inFightSkillNum = 0;
int testSkillNum = 0;

constexpr int kStunned = 17;
constexpr int kSilenced = 20;

// An index out of range is reported and reads as 0, which a caller cannot tell from a stored 0.
int decodeAt(const std::vector<std::string>& list, int i) {
    if (i < 0 || i >= static_cast<int>(list.size())) {
        lune::assertSoft("index out of range in SkillData list");
        return 0;
    }
    return EncryptUtil::getIntByString(list[static_cast<std::size_t>(i)]);
}

std::vector<int> decodeAll(const std::vector<std::string>& list) {
    std::vector<int> out;
    out.reserve(list.size());
    for (const std::string& s : list) out.push_back(EncryptUtil::getIntByString(s));
    return out;
}

}  // namespace

SkillData* SkillData::create() { return lune::autoreleased(new SkillData()); }

SkillData::SkillData() { ++testSkillNum; }

SkillData::~SkillData() {
    // Covers a skill destroyed without fightInit(false): the event must not call a dead object,
    // and the fight counter must not keep counting it.
    stopListening();
    if (inFight_) {
        inFight_ = false;
        --inFightSkillNum;
    }
    lune::releaseAndClear(mySkillArr_);
    --testSkillNum;
}

int SkillData::getNowInFightNums() {
    lune::log("now inFight skill num is %d", inFightSkillNum);
    return inFightSkillNum;
}

int SkillData::liveSkillNum() { return testSkillNum; }

// --- owners and sub-skills ---

void SkillData::setMyOwner(lune::Object* bead) {
    // The owner, null included, is handed down to the sub-skills. Only a skill that has a
    // sub-skill array can go on to listen for rounds here.
    myOwner_ = bead;
    if (mySkillArr_) {
        for (int i = 0; i < mySkillArr_->count(); ++i) {
            if (auto* sub = dynamic_cast<SkillData*>(mySkillArr_->getObjectAtIndex(i))) sub->setMyOwner(bead);
        }
        // A monster's skill cools down on its own from the moment it has an owner.
        SkillStage* stage = Fight_skill::getStage();
        RoleModel* model = stage && bead ? stage->beadModel(bead) : nullptr;
        // This registers and counts the skill but leaves the cooldown value and the waiting flag
        // as they are, unlike fightInit.
        if (model && model->getBeadType() == 4) listenRounds();
    }
}

void SkillData::setMyRoleOwner(RoleModel* role) {
    myRoleOwner_ = role;
    if (!mySkillArr_) return;
    for (int i = 0; i < mySkillArr_->count(); ++i) {
        if (auto* sub = dynamic_cast<SkillData*>(mySkillArr_->getObjectAtIndex(i))) sub->setMyRoleOwner(role);
    }
}

void SkillData::creatMySkillArr() {
    // The previous array is let go together with its hold on the sub-skills. Owners are passed
    // down only at the moment they are set, so set them again after filling a new array.
    LuaArray* fresh = LuaArray::create();
    lune::assignRetained(mySkillArr_, fresh);
}

// --- cooldown ---

void SkillData::listenRounds() {
    // Both fightInit and setMyOwner can lead here; the guard prevents a second registration. The
    // fight counter has its own flag because stopListening does not touch it.
    if (listening_) return;
    listening_ = true;
    EventData::addEventListener(this, &SkillData::cdConst, "changeround");
    if (!inFight_) {
        inFight_ = true;
        ++inFightSkillNum;
    }
}

void SkillData::stopListening() {
    if (!listening_) return;
    listening_ = false;
    EventData::removeEventListener(this, "changeround");
}

void SkillData::fightInit(bool enter) {
    if (enter) {
        // Only entering tests isActively_. Leaving does not, so a skill that joined through
        // setMyOwner is also counted out.
        if (!isActively_) return;
        listenRounds();
        // A fight starts with an empty count, so the skill has to charge fully before its first
        // use unless its affect round is kFreeRound.
        setCurrentCD(0, true);
        cdIng_ = true;
        return;
    }
    // Leaving twice must not count the skill out twice.
    if (inFight_) {
        inFight_ = false;
        --inFightSkillNum;
    }
    stopListening();
}

void SkillData::cdConst(lune::Object* /*payload*/) {
    if (!inFight_ || !cdIng_) return;
    SkillStage* stage = Fight_skill::getStage();
    RoleModel* model = stage && myOwner_ ? stage->beadModel(myOwner_) : nullptr;
    // A round spent stunned is not counted, so a stun lengthens the cooldown.
    if (model && model->getBuffHuiheNumValue(kStunned) > 0) return;
    // The false adds to the stored count. With a cooldown of 3 the count goes 1, 2, 3, and the
    // third round clears the waiting flag. With a cooldown of 0 the first counted round gives 1,
    // which is set back to 0, and the skill is ready.
    setCurrentCD(1, false);
    const int full = getSkillCD();
    if (getCurrentCD() >= full) {
        setCurrentCD(full, true);
        cdIng_ = false;
    }
    if (stage && myOwner_ && stage->nowSkill(myOwner_) == this) stage->refreshBeadInfo(myOwner_);
    // Sent on every counted round, not just the last, so that displays can follow the countdown.
    EventData::dispatchevent("skill_changestage", this, false);
}

bool SkillData::checkCanUseDirect() const {
    // A skill with kFreeRound ignores the cooldown but is still stopped by silence.
    if (cdIng_ && getAffectRound() != kFreeRound) return false;
    SkillStage* stage = Fight_skill::getStage();
    if (myOwner_) {
        RoleModel* model = stage ? stage->beadModel(myOwner_) : nullptr;
        // An owner whose model cannot be found counts as not silenced.
        if (!model) return true;
        if (model->getBuffHuiheNumValue(kSilenced) > 0) return false;
        // Silence may also come from a global buff matching the bead's type, colour, job, area and
        // camp; either source blocks the skill. This is looked up only for a bead owner, not for a
        // role owner below.
        const int global = BuffModel::getGlobalBuffHuiheNumValue(
            model->getBeadType(), model->getIntValueDic("proColor"), model->getIntValueDic("zhiye"),
            model->getIntValueDic("areaID"), model->getIntValueDic("camp"), kSilenced);
        return global <= 0;
    }
    return !myRoleOwner_ || myRoleOwner_->getBuffHuiheNumValue(kSilenced) <= 0;
}

bool SkillData::checkCanUse() const {
    if (!checkCanUseDirect()) return false;
    // The chance is drawn anew on each call, so two calls in a row can disagree. Ask once per use
    // and act on that answer.
    return Fight_skill::checkSatisfactory(myOwner_, getIntValueDic("camp"), static_cast<float>(getSkillRandom()),
                                          conditionItems(), conditionDirections(), conditionValueTypes(),
                                          conditionValues());
}

int SkillData::useSkill() { return checkCanUse() ? useSkillDirect() : 0; }

// Skips the cooldown, silence and condition checks, so the caller must have made those it needs.
// Returns 0 for a skill that is not active, otherwise 1, even when there are no sub-skills to run.
int SkillData::useSkillDirect() {
    if (!isActively_) return 0;
    // Held for the whole use: a sub-skill may take the owner off the grid.
    lune::Ref<SkillData> hold(this);
    // The restart comes before the sub-skills run, so a change they make to this cooldown is not
    // overwritten.
    setCurrentCD(0, true);
    cdIng_ = true;
    EventData::dispatchevent("skill_changestage", this, false);
    bool damages = false;
    const int camp = getIntValueDic("camp");
    if (mySkillArr_) {
        // Holding the array keeps it alive if a sub-skill leads to creatMySkillArr replacing it
        // during the loop.
        lune::Ref<LuaArray> subs(mySkillArr_);
        // Runs from last to first, so the order in which sub-skills were added is reversed in use.
        for (int i = subs->count() - 1; i >= 0; --i) {
            auto* sub = dynamic_cast<SkillData*>(subs->getObjectAtIndex(i));
            if (!sub) continue;
            // Sub-skills take the camp at the moment of use, replacing whatever they held.
            sub->setIntValueDic("camp", camp, true);
            Fight_skill::useSkill(sub, myOwner_, camp, 0);
            if (sub->getSkillType() == kDamage) damages = true;
        }
    }
    // For a type 4 bead whose skill did no damage, the attack is ended here after its sub-skills
    // have run. The owner is read again because a sub-skill may have cleared it, and a kFreeRound
    // skill does not end the attack.
    if (getAffectRound() != kFreeRound && !damages && myOwner_) {
        SkillStage* stage = Fight_skill::getStage();
        RoleModel* model = stage ? stage->beadModel(myOwner_) : nullptr;
        if (model && model->getBeadType() == 4) stage->attackEnd(myOwner_, 0.5f);
    }
    return 1;
}

// Logs each distinct line once per skill: the same format with another value is a new line. The
// format must take exactly one int, and the text is cut at 127 characters.
void SkillData::reportOnce(const char* format, int value) {
    char line[128];
    std::snprintf(line, sizeof line, format, value);
    for (const std::string& done : reported_) {
        if (done == line) return;
    }
    reported_.emplace_back(line);
    lune::logLine(line);
}

// --- plain fields ---

int SkillData::intField(const std::string& field) const { return EncryptUtil::getIntByString(field); }

void SkillData::setIntField(std::string& field, int value, bool replace) {
    // Without replace the value is an increment: 2 on a stored 3 gives 5, and a sum beyond the int
    // range stays at its limit.
    if (!replace) value = TransformType::AddSaturated(value, EncryptUtil::getIntByString(field));
    field = EncryptUtil::getEncryptStr(value);
}

std::string SkillData::getSkillID() const { return EncryptUtil::getStrByString(skillID_); }
void SkillData::setSkillID(const std::string& id) { skillID_ = EncryptUtil::getEncryptStr(id); }
int SkillData::getSkillLevel() const { return intField(skillLevel_); }
void SkillData::setSkillLevel(int value, bool replace) { setIntField(skillLevel_, value, replace); }
int SkillData::getSkillCD() const { return intField(skillCD_); }
void SkillData::setSkillCD(int value, bool replace) { setIntField(skillCD_, value, replace); }
int SkillData::getCurrentCD() const { return intField(currentCD_); }
void SkillData::setCurrentCD(int value, bool replace) { setIntField(currentCD_, value, replace); }
int SkillData::getSkillType() const { return intField(skillType_); }
// Setters without a replace argument overwrite the stored value.
void SkillData::setSkillType(int value) { setIntField(skillType_, value, true); }
int SkillData::getSkillAttackConst() const { return intField(skillAttackConst_); }
void SkillData::setSkillAttackConst(int value) { setIntField(skillAttackConst_, value, true); }
int SkillData::getTagetNum() const { return intField(tagetNum_); }
void SkillData::setTagetNum(int value) { setIntField(tagetNum_, value, true); }
int SkillData::getAffectRound() const { return intField(affectRound_); }
void SkillData::setAffectRound(int value, bool replace) { setIntField(affectRound_, value, replace); }
int SkillData::getSkillRandom() const { return intField(skillRandom_); }
void SkillData::setSkillRandom(int value, bool replace) { setIntField(skillRandom_, value, replace); }
int SkillData::getBuffRandom() const { return intField(buffRandom_); }
void SkillData::setBuffRandom(int value, bool replace) { setIntField(buffRandom_, value, replace); }
int SkillData::getChangeFromType() const { return intField(changeFromType_); }
void SkillData::setChangeFromType(int value) { setIntField(changeFromType_, value, true); }
int SkillData::getChangeToType() const { return intField(changeToType_); }
void SkillData::setChangeToType(int value) { setIntField(changeToType_, value, true); }
int SkillData::getSkillPro() const { return intField(skillPro_); }
void SkillData::setSkillPro(int value) { setIntField(skillPro_, value, true); }
int SkillData::getSkillAreaX() const { return intField(areaX_); }
void SkillData::setSkillAreaX(int value) { setIntField(areaX_, value, true); }
int SkillData::getSkillAreaY() const { return intField(areaY_); }
void SkillData::setSkillAreaY(int value) { setIntField(areaY_, value, true); }
int SkillData::getSkillAng() const { return intField(ang_); }
void SkillData::setSkillAng(int value) { setIntField(ang_, value, true); }
std::string SkillData::getSummonID() const { return EncryptUtil::getStrByString(summonID_); }
void SkillData::setSummonID(const std::string& id) { summonID_ = EncryptUtil::getEncryptStr(id); }
std::string SkillData::getEnmeyTeyou() const { return EncryptUtil::getStrByString(enmeyTeyou_); }
void SkillData::setEnmeyTeyou(const std::string& text) { enmeyTeyou_ = EncryptUtil::getEncryptStr(text); }

// --- properties touched ---

void SkillData::addTypeDicPushBack(int pro) { proTypes_.push_back(EncryptUtil::getEncryptStr(pro)); }
int SkillData::getProTypeByIndex(int i) const { return decodeAt(proTypes_, i); }
// Decodes into a new vector on each call, so changing the result does not alter the skill.
std::vector<int> SkillData::proTypes() const { return decodeAll(proTypes_); }

// --- conditions ---

void SkillData::tiaojianArrPushBack(int item) { tiaojianArr_.push_back(EncryptUtil::getEncryptStr(item)); }
void SkillData::tiaojianTypePushBack(int direction) { tiaojianType_.push_back(EncryptUtil::getEncryptStr(direction)); }
void SkillData::tiaojianValueTypePushBack(int valueType) {
    tiaojianValueType_.push_back(EncryptUtil::getEncryptStr(valueType));
}
// The threshold arrives as text but is read back as an int by getTiaojianValueByIndex and
// conditionValues.
void SkillData::tiaojianValuePushBack(const std::string& threshold) {
    tiaojianValue_.push_back(EncryptUtil::getEncryptStr(threshold));
}
int SkillData::getTiaojianByIndex(int i) const { return decodeAt(tiaojianArr_, i); }
int SkillData::getTiaojianTypeByIndex(int i) const { return decodeAt(tiaojianType_, i); }
int SkillData::getTiaojianValueTypeByIndex(int i) const { return decodeAt(tiaojianValueType_, i); }
int SkillData::getTiaojianValueByIndex(int i) const { return decodeAt(tiaojianValue_, i); }
std::vector<int> SkillData::conditionItems() const { return decodeAll(tiaojianArr_); }
std::vector<int> SkillData::conditionDirections() const { return decodeAll(tiaojianType_); }
std::vector<int> SkillData::conditionValueTypes() const { return decodeAll(tiaojianValueType_); }
std::vector<int> SkillData::conditionValues() const { return decodeAll(tiaojianValue_); }
