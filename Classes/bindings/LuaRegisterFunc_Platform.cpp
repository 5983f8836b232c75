#include "Classes/bindings/LuaRegisterFunc_Platform.h"

#include <string>

#include "Classes/net/GameInfo.h"
#include "Classes/net/PlatformTools.h"
#include "Classes/bindings/LuaArgs.h"
#include "engine/core/Log.h"
#include "engine/script/Binding.h"

namespace {

using luaargs::textAt;

bool countIs(lua_State* L, const char* fn, int expected) {
    if (lua_gettop(L) == expected) return true;
    lune::log("%s has wrong number of arguments: %d, was expecting %d \n", fn, lua_gettop(L), expected);
    return false;
}

// Texts at positions 1..n; false when any is not one.
template <std::size_t N>
bool textsAt(lua_State* L, std::string (&out)[N]) {
    if (lua_gettop(L) < static_cast<int>(N)) return false;
    for (std::size_t i = 0; i < N; ++i) {
        if (!textAt(L, static_cast<int>(i) + 1, out[i])) return false;
    }
    return true;
}

GameInfo* info() { return GameInfo::getInstance(); }

}  // namespace

int LuaRegisterFunc_Platform::GameInfo_setIntValueDic(lua_State* L) {
    if (!countIs(L, "setIntValueDic", 3)) return 0;
    std::string key;
    if (!textAt(L, 1, key)) {
        luaargs::argError("GameInfo_setIntValueDic", "string");
        return 0;
    }
    if (!lua_isnumber(L, 2)) {
        luaargs::argError("GameInfo_setIntValueDic", "int");
        return 0;
    }
    info()->setIntValueDic(key, lune::script::toInt(L, 2), lua_toboolean(L, 3) != 0);
    return 0;
}

int LuaRegisterFunc_Platform::GameInfo_setStringValueDic(lua_State* L) {
    if (!countIs(L, "setStringValueDic", 2)) return 0;
    std::string kv[2];
    if (!textsAt(L, kv)) {
        luaargs::argError("GameInfo_setStringValueDic", "string");
        return 0;
    }
    info()->setStringValueDic(kv[0], kv[1]);
    return 0;
}

int LuaRegisterFunc_Platform::GameInfo_setBoolValueDic(lua_State* L) {
    if (!countIs(L, "setBoolValueDic", 2)) return 0;
    std::string key;
    if (!textAt(L, 1, key)) {
        luaargs::argError("GameInfo_setBoolValueDic", "string");
        return 0;
    }
    info()->setBoolValueDic(key, lua_toboolean(L, 2) != 0);
    return 0;
}

namespace {

using lune::script::Quiet;

void SetGame_userID(const std::string& id) { info()->setUserID(id); }
std::string getGame_userID() { return info()->getUserID(); }
std::string getGame_tokenID() { return info()->getToken(); }
void setGame_sevelID(int id) { info()->setServerID(id); }
int getGame_sevelID() { return info()->getServerID(); }
void GameInfo_login() { info()->login(); }
void GameInfo_logout() { info()->logout(); }
void GameInfo_guestregester() { info()->guestregester(); }
bool GameInfo_checkIsGeust() { return info()->checkIsGeust(); }
// A non-text key gives no result, and no log line.
int GameInfo_getIntValueDic(Quiet<std::string> key) { return info()->getIntValueDic(key.value); }
std::string GameInfo_getStringValueDic(const std::string& key) { return info()->getStringValueDic(key); }
bool GameInfo_getBoolValueDic(const std::string& key) { return info()->getBoolValueDic(key); }
// A platform that answers at once (the desktop) fills the id before it is read; the Java side
// answers later, and until then the id is empty.
std::string PlatformTools_getDeviceID() {
    PlatformTools::getDeviceID();
    return info()->getStringValueDic("deviceid");
}
// The platform requests do nothing unless every argument is a text.
void PlatformTools_openURL(Quiet<std::string> url) { PlatformTools::openURL(url.value); }
void PlatformTools_shareMe(Quiet<std::string> text) { PlatformTools::shareMe(text.value); }
void PlatformTools_inviteFriend(Quiet<std::string> a, Quiet<std::string> b) { PlatformTools::inviteFriend(a.value, b.value); }
void PlatformTools_eventRecord(Quiet<std::string> a, Quiet<std::string> b, Quiet<std::string> c, Quiet<std::string> d,
                               Quiet<std::string> e) {
    PlatformTools::eventRecord(a.value, b.value, c.value, d.value, e.value);
}
void PlatformTools_restartApp() { PlatformTools::restartApp(); }
void PlatformTools_getInviteFriendList() { PlatformTools::getInviteFriendList(); }
void PlatformTools_refreshFriend() { PlatformTools::refreshFriend(); }

}  // namespace

void LuaRegisterFunc_Platform::registerFuncHandle(lua_State* L) {
    static const lune::script::Binding kFunctions[] = {
        LUNE_FUNCTION("SetGame_userID", &SetGame_userID),
        LUNE_FUNCTION("getGame_userID", &getGame_userID),
        LUNE_FUNCTION("getGame_tokenID", &getGame_tokenID),
        LUNE_FUNCTION("setGame_sevelID", &setGame_sevelID),
        LUNE_FUNCTION("getGame_sevelID", &getGame_sevelID),
        LUNE_FUNCTION("GameInfo_login", &GameInfo_login),
        LUNE_FUNCTION("GameInfo_logout", &GameInfo_logout),
        LUNE_FUNCTION("GameInfo_guestregester", &GameInfo_guestregester),
        LUNE_FUNCTION("GameInfo_checkIsGeust", &GameInfo_checkIsGeust),
        LUNE_FUNCTION("GameInfo_getIntValueDic", &GameInfo_getIntValueDic),
        {"GameInfo_setIntValueDic", &GameInfo_setIntValueDic},
        LUNE_FUNCTION("GameInfo_getStringValueDic", &GameInfo_getStringValueDic),
        {"GameInfo_setStringValueDic", &GameInfo_setStringValueDic},
        LUNE_FUNCTION("GameInfo_getBoolValueDic", &GameInfo_getBoolValueDic),
        {"GameInfo_setBoolValueDic", &GameInfo_setBoolValueDic},
        LUNE_FUNCTION("PlatformTools_getDeviceID", &PlatformTools_getDeviceID),
        LUNE_FUNCTION("PlatformTools_openURL", &PlatformTools_openURL),
        LUNE_FUNCTION("PlatformTools_shareMe", &PlatformTools_shareMe),
        LUNE_FUNCTION("PlatformTools_inviteFriend", &PlatformTools_inviteFriend),
        LUNE_FUNCTION("PlatformTools_eventRecord", &PlatformTools_eventRecord),
        LUNE_FUNCTION("PlatformTools_restartApp", &PlatformTools_restartApp),
        LUNE_FUNCTION("PlatformTools_getInviteFriendList", &PlatformTools_getInviteFriendList),
        LUNE_FUNCTION("PlatformTools_refreshFriend", &PlatformTools_refreshFriend),
    };
    lune::script::registerFunctions(L, kFunctions);
}
