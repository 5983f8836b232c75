/*
 * Stores the unit's five numeric and item fields as encoded strings: setters encode through
 * EncryptUtil, and the matching getters decode on each call. Code inside the class must use these
 * accessors, since the raw members do not hold readable values.
 */
#include "Classes/models/AurinModel.h"

#include "Classes/models/EncryptUtil.h"

AurinModel* AurinModel::create() { return lune::autoreleased(new AurinModel()); }

// Every encoded field starts as the encoding of 0 or of an empty text, so a getter called before
// its setter still has encoded input to decode.
AurinModel::AurinModel()
    : tianfuSkillList(new LuaArray()),
      aurinSkillList(new LuaArray()),
      attPro(EncryptUtil::getEncryptStr(0)),
      hpPro(EncryptUtil::getEncryptStr(0)),
      activeLevel(EncryptUtil::getEncryptStr(0)),
      activeItemId(EncryptUtil::getEncryptStr(std::string())),
      activeItemCount(EncryptUtil::getEncryptStr(0)) {
    setType(-2);
}

AurinModel::~AurinModel() {
    // The constructor made both lists with new, so the model owns one reference to each and gives
    // it back here.
    lune::releaseAndClear(tianfuSkillList);
    lune::releaseAndClear(aurinSkillList);
}

int AurinModel::getAttPro() const { return EncryptUtil::getIntByString(attPro); }
void AurinModel::setAttPro(int value) { attPro = EncryptUtil::getEncryptStr(value); }
int AurinModel::getHpPro() const { return EncryptUtil::getIntByString(hpPro); }
void AurinModel::setHpPro(int value) { hpPro = EncryptUtil::getEncryptStr(value); }
int AurinModel::getActiveLevel() const { return EncryptUtil::getIntByString(activeLevel); }
void AurinModel::setActiveLevel(int value) { activeLevel = EncryptUtil::getEncryptStr(value); }
std::string AurinModel::getActiveItemId() const { return EncryptUtil::getStrByString(activeItemId); }
void AurinModel::setActiveItemId(const std::string& id) { activeItemId = EncryptUtil::getEncryptStr(id); }
int AurinModel::getActiveItemCount() const { return EncryptUtil::getIntByString(activeItemCount); }
void AurinModel::setActiveItemCount(int value) { activeItemCount = EncryptUtil::getEncryptStr(value); }
