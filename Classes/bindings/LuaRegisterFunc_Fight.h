// The native functions for scripts that start battles: a battle from a server answer the scripts
// hold as a table, and the enemy table of a friend's boss.
#pragma once

#include <lua.hpp>

class LuaRegisterFunc_Fight {
public:
    static void registerFuncHandle(lua_State* L);

};
