// The native functions for scripts that reach the player, the bag, items and roles. Like the others
// they read their arguments by stack position (a one-argument function reads the last argument),
// call one native operation, push at most one result and log wrong arguments
// ("[LUA ERROR] <name> - arg0 is must to be <kind>") unless a function has a text of its own.
#pragma once

#include <lua.hpp>

class LuaRegisterFunc_Models {
public:
    static void registerFuncHandle(lua_State* L);

    static int PlayerControl_setBagModel(lua_State* L);
};
