// The developer tools' names from the scripts' side, DebugRoleTest_addRoleName(name, number) and
// DebugRoleTest_addIconName(text, text): the game's tools (the animation viewer and the grid
// editor) read their lists themselves, so these take what a script hands them and keep nothing.
#pragma once

#include <lua.hpp>

class LuaRegisterFunc_Devtools {
public:
    static void registerFuncHandle(lua_State* L);
};
