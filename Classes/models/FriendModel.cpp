/*
 * Holds a friend's id, level and state as encoded value text that is decoded on every read, and
 * owns the list of the friend's roles. The attack, health and recover totals are not stored: each
 * getter walks that list again through one shared summing routine, so a changed role shows at the
 * next call.
 */
#include "Classes/models/FriendModel.h"

#include "Classes/models/EncryptUtil.h"
#include "Classes/models/ModelBase.h"
#include "Classes/models/TransformType.h"

FriendModel* FriendModel::create() { return lune::autoreleased(new FriendModel()); }

FriendModel::FriendModel()
    : mainHufaArr(new LuaArray()),
      userIdText(EncryptUtil::getEncryptStr(std::string())),
      levelText(EncryptUtil::getEncryptStr(0)),
      friendStateText(EncryptUtil::getEncryptStr(0)) {}

FriendModel::~FriendModel() { lune::releaseAndClear(mainHufaArr); }

std::string FriendModel::getUserId() const { return EncryptUtil::getStrByString(userIdText); }
void FriendModel::setUserId(const std::string& id) { userIdText = EncryptUtil::getEncryptStr(id); }
int FriendModel::getLevel() const { return EncryptUtil::getIntByString(levelText); }
void FriendModel::setLevel(int level) { levelText = EncryptUtil::getEncryptStr(level); }
int FriendModel::getFriendState() const { return EncryptUtil::getIntByString(friendStateText); }
void FriendModel::setFriendState(int state) { friendStateText = EncryptUtil::getEncryptStr(state); }

template <class Get>
int FriendModel::sum(Get get) const {
    // Summed in long long and narrowed once at the end, so a total that passes the int range
    // midway and comes back, through a negative role value, still ends exact.
    long long total = 0;
    for (lune::Object* obj : mainHufaArr->array()->items()) {
        // ModelBase's own numbers, also for a role that is a player.
        if (const auto* role = dynamic_cast<const ModelBase*>(obj)) total += get(*role);
    }
    return TransformType::SaturateToInt(total);
}

int FriendModel::getAttack() const { return sum([](const ModelBase& m) { return m.getAttack(); }); }
int FriendModel::getMaxHealth() const { return sum([](const ModelBase& m) { return m.getMaxHealth(); }); }
int FriendModel::getRecover() const { return sum([](const ModelBase& m) { return m.getRecover(); }); }
