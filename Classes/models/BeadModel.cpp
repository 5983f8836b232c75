/*
 * Keeps the numbers of one battle bead as encoded text and hands them out decoded. The constructor
 * fills the fields with encoded starting values, and two macros generate the accessor pairs that
 * decode on read and encode on write. A bead then gets its fighting numbers in one of two ways:
 * creatBeadModelByRoleMode copies a hero's, while setMonsterLevel works them out from the growth
 * and init fields, which must be set before it is called.
 */
#include "Classes/models/BeadModel.h"

#include "Classes/script/EventData.h"

#include "Classes/models/EncryptUtil.h"
#include "Classes/models/TransformType.h"

BeadModel* BeadModel::create() { return lune::autoreleased(new BeadModel()); }

BeadModel::BeadModel() {
    // Encoded once and copied into the fields below, instead of being encoded anew for each field.
    const std::string zero = EncryptUtil::getEncryptStr(0);
    const std::string one = EncryptUtil::getEncryptStr(1);
    const std::string none = EncryptUtil::getEncryptStr(std::string());
    for (std::string* f : {&skillID_1, &skillID_2, &skillID_3}) *f = none;
    for (std::string* f : {&skillInitCD, &beadState, &canBeHitNum, &healthInit, &attackInit, &defenseInit,
                           &healthGrow, &attackGrow, &defenseGrow, &monsterType, &dropRate, &dropNums, &roundID,
                           &dropMoneyRate, &dropMoneyNum}) {
        *f = zero;
    }
    beadSize = one;
    beadHeight = one;
    setType(-1);
    setBeadType(0);
    setBeadColor(0);
    setAttack(2, true);
    setDefense(1, true);
    // Health 10 means the "pro_health" number, the maximum; the current health starts full.
    setMaxHealth(10, true);
    setHealth(10, true);
}

BeadModel::~BeadModel() {
    // Beads make their model listen for the enemy phase's buffs.
    EventData::removeEventListener(this, "enemy_run_buff");
}

BeadModel* BeadModel::creatBeadModelByRoleMode(RoleModel* role) {
    if (!role) return nullptr;
    BeadModel* model = create();
    // The maps are replaced whole, so this has to come before the setters: anything a setter had
    // put into them earlier would be lost.
    model->intValueMap() = role->intValueMap();
    model->stringValueMap() = role->stringValueMap();
    model->stringInfoMap() = role->stringInfoMap();
    model->setMyKemuId(role->getMyID());
    model->setShowName(role->getShowName());
    model->setZhiye(role->getZhiye());
    model->setMyAreaID(role->getMyAreaID());
    model->setRoleName(role->getRoleName());
    for (int k : {kProHitRate, kProUnhitRate, kProBlock, kProUnblock, kProCritical, kProUncritical,
                  kProReflectScale, kProLifestealScale}) {
        model->setBaseProNumValue(k, role->getBaseProNumValue(k), true);
    }
    model->setMaxHealth(role->getMaxHealth(), true);
    // Read back from the new model, so the maximum must already be set on the line above.
    model->setHealth(model->getMaxHealth(), true);
    model->setAttack(role->getAttack(), true);
    model->setDefense(role->getDefense(), true);
    model->setRecover(role->getRecover(), true);
    model->setBeadSize(1);
    for (const char* key : {kSpSkillKey, kFrontSkillKey}) model->setObjValueDic(key, role->getObjValueDic(key));
    return model;
}

void BeadModel::setMonsterLevel(int level) {
    setMyLevel(level);
    // Widened so that level * grow is computed in 64 bits and only the finished sum is cut to the
    // int range. Level 3 with healthGrow 20 and healthInit 100 gives 3 * 20 + 100 = 160.
    const long long l = level;
    setMaxHealth(TransformType::SaturateToInt(l * getHealthGrow() + getHealthInit()), true);
    setHealth(getMaxHealth(), true);
    // Passing false adds to the present attack, unlike the health above, so a second call for the
    // same bead would add the amount again.
    setAttack(TransformType::SaturateToInt(l * getAttackGrow() + getAttackInit()), false);
    setDefense(TransformType::SaturateToInt(l * getDefenseGrow() + getDefenseInit()), false);
}

// Defines one getter and setter pair. Nothing decoded is cached, so a read in a tight loop pays
// for the decoding each time.
#define BEAD_INT_FIELD(field, Name)                                                         \
    int BeadModel::get##Name() const { return EncryptUtil::getIntByString(field); }         \
    void BeadModel::set##Name(int value) { field = EncryptUtil::getEncryptStr(value); }

// The same pair for text. The getter stops at the first NUL, so text holding one comes back
// shortened.
#define BEAD_TEXT_FIELD(field, Name)                                                        \
    std::string BeadModel::get##Name() const { return EncryptUtil::getStrByString(field); } \
    void BeadModel::set##Name(const std::string& value) { field = EncryptUtil::getEncryptStr(value); }

BEAD_TEXT_FIELD(skillID_1, SkillID_1)
BEAD_TEXT_FIELD(skillID_2, SkillID_2)
BEAD_TEXT_FIELD(skillID_3, SkillID_3)
BEAD_INT_FIELD(skillInitCD, SkillInitCD)
BEAD_INT_FIELD(beadState, BeadState)
BEAD_INT_FIELD(canBeHitNum, CanBeHitNum)
BEAD_INT_FIELD(healthInit, HealthInit)
BEAD_INT_FIELD(attackInit, AttackInit)
BEAD_INT_FIELD(defenseInit, DefenseInit)
BEAD_INT_FIELD(healthGrow, HealthGrow)
BEAD_INT_FIELD(attackGrow, AttackGrow)
BEAD_INT_FIELD(defenseGrow, DefenseGrow)
BEAD_INT_FIELD(monsterType, MonsterType)
BEAD_INT_FIELD(beadSize, BeadSize)
BEAD_INT_FIELD(beadHeight, BeadHeight)
BEAD_INT_FIELD(dropRate, DropRate)
BEAD_INT_FIELD(dropNums, DropNums)
BEAD_INT_FIELD(roundID, RoundID)
BEAD_INT_FIELD(dropMoneyRate, DropMoneyRate)
BEAD_INT_FIELD(dropMoneyNum, DropMoneyNum)

#undef BEAD_INT_FIELD
#undef BEAD_TEXT_FIELD
