// The native functions for scripts that reach the player, the bag, items and roles. Like the others
// they read their arguments by stack position (a one-argument function reads the last argument),
// call one native operation, push at most one result and log wrong arguments
// ("[LUA ERROR] <name> - arg0 is must to be <kind>") unless a function has a text of its own.
#pragma once

#include <lua.hpp>

class LuaRegisterFunc_Models {
public:
    static void registerFuncHandle(lua_State* L);

    static int PlayerModel_getUserData(lua_State* L);
    static int BagModel_getBagModel(lua_State* L);
    static int PlayerControl_setBagModel(lua_State* L);
    static int PlayerControl_setBagTypeNum(lua_State* L);
    static int PlayerControl_setBagTypeDicType(lua_State* L);
    static int PlayerControl_getBagTypeByTypeStr(lua_State* L);
    static int PlayerControl_addProPart(lua_State* L);
    static int ModelControl_clearProByPart(lua_State* L);
    static int PropDataModel_initPropByID(lua_State* L);
    static int PlayerControl_setSessionID(lua_State* L);
    static int PlayerControl_changeTeamID(lua_State* L);
    static int FriendControl_addZhuzhan(lua_State* L);
    static int PlayerControl_deleteZhuzhan(lua_State* L);
    static int Eat_getRoleState(lua_State* L);
};
