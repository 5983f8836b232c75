#include "Classes/bindings/LuaRegisterFunc_Platform.h"

#include <string>

#include "Classes/net/GameInfo.h"
#include "Classes/net/PlatformTools.h"
#include "Classes/bindings/LuaArgs.h"
#include "engine/core/Log.h"
#include "engine/script/Binding.h"

namespace {

using luaargs::lastNumber;
using luaargs::lastText;
using luaargs::textAt;

void pushText(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }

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

int LuaRegisterFunc_Platform::SetGame_userID(lua_State* L) {
    std::string id;
    if (!lastText(L, "SetGame_userID", id)) return 0;
    info()->setUserID(id);
    return 0;
}

int LuaRegisterFunc_Platform::getGame_userID(lua_State* L) {
    pushText(L, info()->getUserID());
    return 1;
}

int LuaRegisterFunc_Platform::getGame_tokenID(lua_State* L) {
    pushText(L, info()->getToken());
    return 1;
}

int LuaRegisterFunc_Platform::setGame_sevelID(lua_State* L) {
    double n = 0;
    if (!lastNumber(L, "setGame_sevelID", "int", n)) return 0;
    info()->setServerID(lune::script::numberTo<int>(n));
    return 0;
}

int LuaRegisterFunc_Platform::getGame_sevelID(lua_State* L) {
    lua_pushnumber(L, info()->getServerID());
    return 1;
}

int LuaRegisterFunc_Platform::GameInfo_login(lua_State*) {
    info()->login();
    return 0;
}

int LuaRegisterFunc_Platform::GameInfo_logout(lua_State*) {
    info()->logout();
    return 0;
}

int LuaRegisterFunc_Platform::GameInfo_guestregester(lua_State*) {
    info()->guestregester();
    return 0;
}

int LuaRegisterFunc_Platform::GameInfo_checkIsGeust(lua_State* L) {
    lua_pushboolean(L, info()->checkIsGeust() ? 1 : 0);
    return 1;
}

int LuaRegisterFunc_Platform::GameInfo_getIntValueDic(lua_State* L) {
    std::string key;
    if (!textAt(L, -1, key)) return 0;
    lua_pushnumber(L, info()->getIntValueDic(key));
    return 1;
}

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

int LuaRegisterFunc_Platform::GameInfo_getStringValueDic(lua_State* L) {
    std::string key;
    if (!lastText(L, "GameInfo_getStringValueDic", key)) return 0;
    pushText(L, info()->getStringValueDic(key));
    return 1;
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

int LuaRegisterFunc_Platform::GameInfo_getBoolValueDic(lua_State* L) {
    std::string key;
    if (!lastText(L, "GameInfo_getBoolValueDic", key)) return 0;
    lua_pushboolean(L, info()->getBoolValueDic(key) ? 1 : 0);
    return 1;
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

int LuaRegisterFunc_Platform::PlatformTools_getDeviceID(lua_State* L) {
    // A platform that answers at once (the desktop) fills the id before it is read; the Java side
    // answers later, and until then the id is empty.
    PlatformTools::getDeviceID();
    pushText(L, info()->getStringValueDic("deviceid"));
    return 1;
}

int LuaRegisterFunc_Platform::PlatformTools_openURL(lua_State* L) {
    std::string url;
    if (textAt(L, -1, url)) PlatformTools::openURL(url);
    return 0;
}

int LuaRegisterFunc_Platform::PlatformTools_shareMe(lua_State* L) {
    std::string text;
    if (textAt(L, -1, text)) PlatformTools::shareMe(text);
    return 0;
}

int LuaRegisterFunc_Platform::PlatformTools_inviteFriend(lua_State* L) {
    std::string t[2];
    if (textsAt(L, t)) PlatformTools::inviteFriend(t[0], t[1]);
    return 0;
}

int LuaRegisterFunc_Platform::PlatformTools_eventRecord(lua_State* L) {
    std::string t[5];
    if (textsAt(L, t)) PlatformTools::eventRecord(t[0], t[1], t[2], t[3], t[4]);
    return 0;
}

int LuaRegisterFunc_Platform::PlatformTools_restartApp(lua_State*) {
    PlatformTools::restartApp();
    return 0;
}

int LuaRegisterFunc_Platform::PlatformTools_getInviteFriendList(lua_State*) {
    PlatformTools::getInviteFriendList();
    return 0;
}

int LuaRegisterFunc_Platform::PlatformTools_refreshFriend(lua_State*) {
    PlatformTools::refreshFriend();
    return 0;
}

void LuaRegisterFunc_Platform::registerFuncHandle(lua_State* L) {
    static const luaL_Reg kFunctions[] = {
        {"SetGame_userID", &SetGame_userID},
        {"getGame_userID", &getGame_userID},
        {"getGame_tokenID", &getGame_tokenID},
        {"setGame_sevelID", &setGame_sevelID},
        {"getGame_sevelID", &getGame_sevelID},
        {"GameInfo_login", &GameInfo_login},
        {"GameInfo_logout", &GameInfo_logout},
        {"GameInfo_guestregester", &GameInfo_guestregester},
        {"GameInfo_checkIsGeust", &GameInfo_checkIsGeust},
        {"GameInfo_getIntValueDic", &GameInfo_getIntValueDic},
        {"GameInfo_setIntValueDic", &GameInfo_setIntValueDic},
        {"GameInfo_getStringValueDic", &GameInfo_getStringValueDic},
        {"GameInfo_setStringValueDic", &GameInfo_setStringValueDic},
        {"GameInfo_getBoolValueDic", &GameInfo_getBoolValueDic},
        {"GameInfo_setBoolValueDic", &GameInfo_setBoolValueDic},
        {"PlatformTools_getDeviceID", &PlatformTools_getDeviceID},
        {"PlatformTools_openURL", &PlatformTools_openURL},
        {"PlatformTools_shareMe", &PlatformTools_shareMe},
        {"PlatformTools_inviteFriend", &PlatformTools_inviteFriend},
        {"PlatformTools_eventRecord", &PlatformTools_eventRecord},
        {"PlatformTools_restartApp", &PlatformTools_restartApp},
        {"PlatformTools_getInviteFriendList", &PlatformTools_getInviteFriendList},
        {"PlatformTools_refreshFriend", &PlatformTools_refreshFriend},
    };
    for (const luaL_Reg& f : kFunctions) lune::script::registerFunction(L, f.name, f.func);
}
