// The native functions for scripts that reach the platform: the platform login held by GameInfo,
// its three stores, and the platform requests (PlatformTools). "SetGame_url" belongs with the
// network's functions (LuaRegisterFunc_Net); GameInfo::setServerUrl keeps the address for the platform.
#pragma once

#include <lua.hpp>

class LuaRegisterFunc_Platform {
public:
    static void registerFuncHandle(lua_State* L);


};
