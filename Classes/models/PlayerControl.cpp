#include "Classes/models/PlayerControl.h"

#include "Classes/models/BagModel.h"
#include "Classes/models/EncryptUtil.h"
#include "Classes/models/FriendModel.h"
#include "Classes/models/PlayerModel.h"
#include "Classes/script/EventData.h"
#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaDictionary.h"
#include "Classes/script/LuaManage.h"
#include "engine/core/Array.h"
#include "engine/core/Log.h"

// Lives outside the instance, so the session id outlasts a destroyed PlayerControl.
std::string sessionIdText;

namespace {
PlayerControl* s_instance = nullptr;
}

PlayerControl* PlayerControl::getInstance() {
    if (!s_instance) s_instance = new PlayerControl();
    return s_instance;
}

PlayerControl* PlayerControl::current() { return s_instance; }

PlayerControl::PlayerControl() = default;

PlayerControl::~PlayerControl() {
    // Listeners go first, so no event can reach this object while it is being taken apart.
    EventData::removeAllEventListener(this);
    lune::releaseAndClear(bagModel);
    // If this destroys the player, its destructor calls forgetPlayer, which works on playerMap
    // through s_instance. That is still valid here, because members are destroyed after this body
    // ends.
    lune::releaseAndClear(player);
    if (s_instance == this) s_instance = nullptr;
}

void PlayerControl::setPlayerInfo() {
    lune::releaseAndClear(bagModel);
    lune::releaseAndClear(player);
    player = new PlayerModel();
    if (LuaManage* host = LuaManage::sharedHD(false)) {
        host->callScript("AurinDataModel_initAurinData", player);
    }
}

PlayerModel* PlayerControl::getPlayerByID(const std::string& id) {
    LuaManage* host = LuaManage::sharedHD(false);
    if (!host) return nullptr;
    const std::optional<lune::Object*> answer = host->callScriptFor<lune::Object*>("PlayerModel_getPlayerByID", id);
    if (!answer) return nullptr;
    lune::Object* found = *answer;
    auto* other = dynamic_cast<PlayerModel*>(found);
    if (found && !other) lune::log("[LUA ERROR] PlayerModel_getPlayerByID gave no PlayerModel for %s", id.c_str());
    return other;
}

void PlayerControl::addPlayer(PlayerModel* other) {
    if (other) playerMap[other->getUserId()] = other;
}

PlayerModel* PlayerControl::findPlayer(const std::string& userId) const {
    const auto it = playerMap.find(userId);
    return it == playerMap.end() ? nullptr : it->second;
}

void PlayerControl::forgetPlayer(PlayerModel* gone) {
    // Uses s_instance directly, since getInstance would make a new control when a player dies
    // after the old one.
    if (!s_instance) return;
    auto& map = s_instance->playerMap;
    // Searches by pointer through the whole map, because one player may be stored under more than
    // one id. Erasing returns the next iterator, so the loop must not advance again in that case.
    for (auto it = map.begin(); it != map.end();) {
        it = it->second == gone ? map.erase(it) : std::next(it);
    }
}

void PlayerControl::setBagModel(BagModel* bag) { lune::assignRetained(bagModel, bag); }

void PlayerControl::changeTeamID() {
    if (!player || !player->getHuobanInfo()) return;
    LuaArray* teams = player->get_allTeamInfo();
    const int teamId = player->getNowTeamID();
    auto* next = teams ? dynamic_cast<LuaDictionary*>(teams->array()->objectAt(static_cast<std::size_t>(teamId - 1)))
                       : nullptr;
    if (teamId < 1 || !next) {
        // A squad number the list does not have: the current squad stays.
        lune::log("changeTeamID: no squad %d", teamId);
        return;
    }
    lune::Ref<FriendModel> helper(player->getHaveZhuzhan() ? player->getZhuzhanRole() : nullptr);
    if (helper.get()) deleteZhuzhan();
    player->setHuobanInfo(next);
    if (helper.get()) addZhuzhan(helper.get());
    if (LuaManage* host = LuaManage::sharedHD(false)) {
        // A snapshot: the scripts may change the squad while they are called.
        lune::Ref<lune::Array> roles(lune::Array::create());
        PlayerModel::forEachRole(next, [&](int, RoleModel* role) { roles.get()->add(role); });
        for (lune::Object* role : roles.get()->items()) {
            host->callScript("HeroDataModel_useSuming", role, teamId);
        }
    }
    EventData::dispatchevent("changeTeam");
}

void PlayerControl::addZhuzhan(FriendModel* friendModel) {
    if (!player || !friendModel) return;
    player->setZhuzhan(friendModel);
    LuaDictionary* squad = player->getHuobanInfo();
    int position = PlayerModel::kZhuzhanFirstPosition;
    for (lune::Object* obj : friendModel->getMyMainHufaArr()->array()->items()) {
        if (position > PlayerModel::kZhuzhanLastPosition) break;
        if (auto* role = dynamic_cast<RoleModel*>(obj)) PlayerModel::putRole(squad, position, role);
        // Counts entries that are not roles too, so a role's position follows from its place in
        // the friend's list. Entries beyond the last helper position are left out.
        ++position;
    }
}

void PlayerControl::deleteZhuzhan() {
    if (!player) return;
    for (int p = PlayerModel::kZhuzhanFirstPosition; p <= PlayerModel::kZhuzhanLastPosition; ++p) {
        // Clears by position, whoever stands there, and does so even when no friend is set.
        PlayerModel::removeRole(player->getHuobanInfo(), p);
    }
    player->setZhuzhan(nullptr);
}

lune::Array* PlayerControl::getAllHufaInTean(PlayerModel* of) {
    lune::Array* all = lune::Array::create();
    LuaArray* teams = of ? of->get_allTeamInfo() : nullptr;
    if (!teams) return all;
    for (lune::Object* team : teams->array()->items()) {
        PlayerModel::forEachRole(dynamic_cast<LuaDictionary*>(team), [all](int, RoleModel* role) {
            // A role placed in several squads is listed once, where it is first met.
            if (!all->contains(role)) all->add(role);
        });
    }
    return all;
}

LuaArray* PlayerControl::getHufaInFight(int colour, const std::string& id, PlayerModel* of) {
    LuaArray* roles = LuaArray::create();
    // Falls back to the current player when none is given, unlike getAllHufaInTean, which then
    // returns an empty array.
    PlayerModel* who = of ? of : player;
    LuaDictionary* squad = who ? who->getHuobanInfo() : nullptr;
    if (!id.empty()) {
        bool found = false;
        PlayerModel::forEachRole(squad, [&](int, RoleModel* role) {
            // The flag keeps the result to one role even if several share the id.
            if (!found && role->getMyID() == id) {
                roles->addObject(role);
                found = true;
            }
        });
    } else if (colour != 0) {
        // A non-empty id wins over the colour. Colour 0 means no filter, so roles of bead colour 0
        // cannot be asked for separately.
        PlayerModel::forEachRole(squad, [&](int, RoleModel* role) {
            if (role->getBeadColor() == colour) roles->addObject(role);
        });
    } else {
        PlayerModel::forEachRole(squad, [&](int position, RoleModel* role) {
            // This branch writes to the roles themselves; the id and colour searches leave
            // "roleIndex" as it was.
            role->setIntValueDic("roleIndex", position, true);
            roles->addObject(role);
        });
    }
    return roles;
}

std::vector<int> PlayerControl::getRoleState(const std::string& id) {
    std::vector<int> state{0};
    LuaArray* teams = player ? player->get_allTeamInfo() : nullptr;
    if (!teams) return state;
    const auto& items = teams->array()->items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto* squad = dynamic_cast<LuaDictionary*>(items[i]);
        PlayerModel::forEachRole(squad, [&](int position, RoleModel* role) {
            if (role->getMyID() != id) return;
            // The current squad is recognised by pointer, so it must be the same dictionary object
            // as in the list. State 2 is never lowered to 1 by a later squad. Example: a role at
            // position 3 of squad 1 and position 5 of squad 2, with squad 2 current, gives [2, 1,
            // 3, 2, 5].
            if (squad == player->getHuobanInfo()) {
                state[0] = 2;
            } else if (state[0] == 0) {
                state[0] = 1;
            }
            state.push_back(static_cast<int>(i) + 1);
            state.push_back(position);
        });
    }
    return state;
}

// emplace leaves an existing entry alone, so this both reads a known type and enters an unknown
// name with 0.
int PlayerControl::getBagTypeByTypeStr(const std::string& name) { return bagTypeDic.emplace(name, 0).first->second; }

std::string PlayerControl::getSessionID() const { return EncryptUtil::getStrByString(sessionIdText); }

void PlayerControl::setSessionID(const std::string& id) { sessionIdText = EncryptUtil::getEncryptStr(id); }
