/*
 * Treats the current squad as one fighter: its health, attack and defence numbers are sums over
 * the roles in huobanInfo, and changes to health or shield are shared out among those roles. Reads
 * go through squadSum and changes through spread, both using a role's own ModelBase numbers. The
 * position helpers hide whether a squad is keyed by text or by integer. The class also holds
 * references to the list of squads, the current squad and the assisting friend, and gives them
 * back in its destructor.
 */
#include "Classes/models/PlayerModel.h"

#include <cstdlib>

#include "Classes/models/FriendModel.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/models/TransformType.h"
#include "Classes/script/EventData.h"

namespace {

// ModelBase's own numbers of a squad member (never a player's sums, whatever the role is).
const ModelBase& own(const RoleModel* role) { return *role; }

}  // namespace

PlayerModel* PlayerModel::create() { return lune::autoreleased(new PlayerModel()); }

// The list exists from the start, with the reference from new as the player's own.
PlayerModel::PlayerModel() : aurinList(new LuaArray()) {}

PlayerModel::~PlayerModel() {
    // Done first, so PlayerControl's map no longer leads to this player while its members are
    // released.
    PlayerControl::forgetPlayer(this);
    lune::releaseAndClear(allTeamInfo);
    lune::releaseAndClear(huobanInfo);
    lune::releaseAndClear(aurinList);
    if (allMailInfo) {
        // Gives back one reference per mail on top of what emptying the array does, so each mail
        // in the list must carry one for this. It has to come before removeAllObjects, after which
        // the mails can no longer be reached.
        for (lune::Object* mail : allMailInfo->array()->items()) mail->release();
        allMailInfo->removeAllObjects();
        lune::releaseAndClear(allMailInfo);
    }
    lune::releaseAndClear(zhuzhanRole);
}

int PlayerModel::positionOf(const lune::Dictionary::Key& key) {
    if (key.kind == lune::Dictionary::KeyKind::Integer) return static_cast<int>(key.number);
    // Text keys are read as decimal numbers: "3" gives 3, and a text that does not start with a
    // number gives 0.
    return static_cast<int>(std::strtol(key.text.c_str(), nullptr, 10));
}

RoleModel* PlayerModel::roleAt(LuaDictionary* squad, int position) {
    if (!squad) return nullptr;
    lune::Dictionary* d = squad->dictionary();
    // The lookup must use the dictionary's own kind of key: position 3 is "3" in one squad and the
    // integer 3 in another. An object that is not a role reads as an empty position.
    lune::Object* obj = d->keyKind() == lune::Dictionary::KeyKind::Text ? d->objectForKey(std::to_string(position))
                                                                         : d->objectForKey(intptr_t{position});
    return dynamic_cast<RoleModel*>(obj);
}

void PlayerModel::putRole(LuaDictionary* squad, int position, RoleModel* role) {
    if (!squad || !role) return;
    lune::Dictionary* d = squad->dictionary();
    // Keeps to text keys where the squad already has them; otherwise the position goes in as an
    // integer.
    if (d->keyKind() == lune::Dictionary::KeyKind::Text) {
        d->setObject(role, std::to_string(position));
    } else {
        d->setObject(role, intptr_t{position});
    }
}

void PlayerModel::removeRole(LuaDictionary* squad, int position) {
    if (!squad) return;
    lune::Dictionary* d = squad->dictionary();
    // A dictionary whose keys are neither text nor integer is left untouched.
    if (d->keyKind() == lune::Dictionary::KeyKind::Text) {
        d->removeObjectForKey(std::to_string(position));
    } else if (d->keyKind() == lune::Dictionary::KeyKind::Integer) {
        d->removeObjectForKey(intptr_t{position});
    }
}

template <class Get>
int PlayerModel::squadSum(Get get) const {
    // Summed in a wider type and narrowed once at the end: two roles with 2000000000 each make
    // 4000000000 here, which an int could not hold.
    long long sum = 0;
    forEachRole(huobanInfo, [&](int, RoleModel* role) { sum += get(own(role)); });
    return TransformType::SaturateToInt(sum);
}

int PlayerModel::getHealth() const { return squadSum([](const ModelBase& m) { return m.getHealth(); }); }
int PlayerModel::getMaxHealth() const { return squadSum([](const ModelBase& m) { return m.getMaxHealth(); }); }
int PlayerModel::getAttack() const { return squadSum([](const ModelBase& m) { return m.getAttack(); }); }
int PlayerModel::getDefense() const { return squadSum([](const ModelBase& m) { return m.getDefense(); }); }
int PlayerModel::getRecover() const { return squadSum([](const ModelBase& m) { return m.getRecover(); }); }
int PlayerModel::getDefenseRecover() const {
    return squadSum([](const ModelBase& m) { return m.getDefenseRecover(); });
}
int PlayerModel::getDefenseValue() const { return squadSum([](const ModelBase& m) { return m.getDefenseValue(); }); }
int PlayerModel::getMaxDefenseValue() const {
    return squadSum([](const ModelBase& m) { return m.getMaxDefenseValue(); });
}

// Shares a change over the squad in forEachRole's order. The first pass adds up current and
// maximum values, the second applies the change. Damage example: roles at 30 and 50 of 100 take
// -40; the first is handed -40 and leaves -10 over, so the second ends at 40.
template <class Now, class Max, class Change>
void PlayerModel::spread(int amount, Now now, Max max, Change change) {
    long long total = 0;
    long long totalMax = 0;
    forEachRole(huobanInfo, [&](int, RoleModel* role) {
        total += now(own(role));
        totalMax += max(own(role));
    });
    // More than the squad can hold simply fills every role. With 140 of 200 in total, +70 takes
    // this path, while +60 is still passed along role by role.
    if (total + amount > totalMax) {
        forEachRole(huobanInfo, [&](int, RoleModel* role) { change(*role, max(own(role)), true); });
    } else {
        long long c = amount;
        bool done = false;
        forEachRole(huobanInfo, [&](int, RoleModel* role) {
            if (done) return;
            const long long h = now(own(role));
            const long long m = max(own(role));
            // What this role cannot absorb (damage) or take (healing) passes to the next one.
            const long long rest = h + c < 0 ? h + c : (h + c > m ? h + c - m : 0);
            // The role is handed all that is left, not just its share, so the sums here rely on
            // its setter stopping at 0 and at the maximum. Healing example: 90 of 100 with +30
            // leaves 20 for the next role.
            change(*role, TransformType::SaturateToInt(c), false);
            if (rest == 0) {
                done = true;
            } else {
                c = rest;
            }
        });
    }
    // Sent for shield changes as well as health, since both setters come through here.
    EventData::dispatchevent("changeHealth");
}

// The amount is a change, not a new value, and the flag is ignored: setHealth(50, true) still adds
// 50.
void PlayerModel::setHealth(int amount, bool) {
    spread(
        amount, [](const ModelBase& m) { return m.getHealth(); }, [](const ModelBase& m) { return m.getMaxHealth(); },
        [](ModelBase& m, int v, bool replace) { m.setHealth(v, replace); });
}

void PlayerModel::setDefenseValue(int amount, bool) {
    spread(
        amount, [](const ModelBase& m) { return m.getDefenseValue(); },
        [](const ModelBase& m) { return m.getMaxDefenseValue(); },
        [](ModelBase& m, int v, bool replace) { m.setDefenseValue(v, replace); });
}

void PlayerModel::setHealthWithShiled(int amount) {
    // Both values are read before setDefenseValue changes them, as the overflow is worked out from
    // the old state.
    const long long d = getDefenseValue();
    const long long dm = getMaxDefenseValue();
    long long health = 0;
    if (amount < 0 && d > 0) {
        setDefenseValue(amount, false);
        // Only damage the shield cannot take reaches health: a shield of 30 hit by -50 passes on
        // -20.
        health = amount + d < 0 ? amount + d : 0;
    } else if (amount < 0) {
        health = amount;
    } else if (amount > 0) {
        setDefenseValue(amount, false);
        // Gains fill the shield first and the surplus heals: 80 of 100 with +50 passes on 30.
        health = d + amount > dm ? d + amount - dm : 0;
    }
    // Called even with 0, so "changeHealth" is sent in every case, and a second time when the
    // shield was changed too.
    setHealth(TransformType::SaturateToInt(health), false);
}

int PlayerModel::getAttackByPro(int colour, LuaDictionary* squad) {
    long long sum = 0;
    // Without a squad argument the current one is used.
    forEachRole(squad ? squad : huobanInfo, [&](int, RoleModel* role) {
        if (role->getBeadColor() == colour) sum += own(role).getAttack();
    });
    return TransformType::SaturateToInt(sum);
}

int PlayerModel::getAttackByID(const std::string& id) {
    // Stays 0 when nobody has the id, so the caller cannot tell that from a role whose attack is
    // 0. The first match counts.
    int attack = 0;
    bool found = false;
    forEachRole(huobanInfo, [&](int, RoleModel* role) {
        if (!found && role->getMyID() == id) {
            attack = own(role).getAttack();
            found = true;
        }
    });
    return attack;
}

void PlayerModel::creatAllTeamInfo() {
    LuaArray* teams = new LuaArray();
    // The fresh list starts with one empty squad, number 1. The current squad is not switched to
    // it; that takes a call to setHuobanInfo.
    teams->addObject(LuaDictionary::create());
    lune::releaseAndClear(allTeamInfo);
    allTeamInfo = teams;
}

// Keeps the given dictionary itself, so roles put into the current squad also show up in the squad
// list that contains it.
void PlayerModel::setHuobanInfo(LuaDictionary* squad) { lune::assignRetained(huobanInfo, squad); }

void PlayerModel::setZhuzhan(FriendModel* friendModel) {
    lune::assignRetained(zhuzhanRole, friendModel);
    // Kept in step with the pointer on each call. The friend's roles are not placed here;
    // PlayerControl::addZhuzhan does that.
    haveZhuzhan = friendModel != nullptr;
}
