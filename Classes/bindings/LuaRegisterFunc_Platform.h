// The native functions for scripts that reach the platform: the platform login held by GameInfo,
// its three stores, and the platform requests (PlatformTools). "SetGame_url" belongs with the
// network's functions (LuaRegisterFunc_Net); GameInfo::setServerUrl keeps the address for the platform.
#pragma once

#include <lua.hpp>

class LuaRegisterFunc_Platform {
public:
    static void registerFuncHandle(lua_State* L);

    static int SetGame_userID(lua_State* L);
    static int getGame_userID(lua_State* L);
    static int getGame_tokenID(lua_State* L);
    static int setGame_sevelID(lua_State* L);
    static int getGame_sevelID(lua_State* L);
    static int GameInfo_login(lua_State* L);
    static int GameInfo_logout(lua_State* L);
    static int GameInfo_guestregester(lua_State* L);
    static int GameInfo_checkIsGeust(lua_State* L);
    static int GameInfo_getIntValueDic(lua_State* L);
    static int GameInfo_setIntValueDic(lua_State* L);
    static int GameInfo_getStringValueDic(lua_State* L);
    static int GameInfo_setStringValueDic(lua_State* L);
    static int GameInfo_getBoolValueDic(lua_State* L);
    static int GameInfo_setBoolValueDic(lua_State* L);

    static int PlatformTools_getDeviceID(lua_State* L);
    static int PlatformTools_openURL(lua_State* L);
    static int PlatformTools_shareMe(lua_State* L);
    static int PlatformTools_inviteFriend(lua_State* L);
    static int PlatformTools_eventRecord(lua_State* L);
    static int PlatformTools_restartApp(lua_State* L);
    static int PlatformTools_getInviteFriendList(lua_State* L);
    static int PlatformTools_refreshFriend(lua_State* L);
};
