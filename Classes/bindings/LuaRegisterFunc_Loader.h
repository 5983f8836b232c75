// The native functions for scripts that reach data files, the loader's caches, widget pictures,
// the UI layer's swallowing and the engine's arrays. Like the others they read their arguments
// by stack position (a one-argument function reads the last argument), call one native
// operation, push at most one result and log wrong arguments
// ("[LUA ERROR] <name> - arg0 is must to be <kind>") unless a function has a text of its own.
#pragma once

#include <lua.hpp>

#include "engine/core/Array.h"
#include "engine/script/Binding.h"

// The engine's array, the argument of "Array_objectAtIndex".
LUNE_SCRIPT_TYPE(lune::Array, "Array");

class LuaRegisterFunc_Loader {
public:
    // Installs the functions below (and the "Array" script type they take).
    static void registerFuncHandle(lua_State* L);

    // Data files
    static int ModelControl_parse_mData(lua_State* L);
    static int JsonUtil_saveJsonFile(lua_State* L);

    // The loader's caches
    // The start-up road

    // Widgets, layers and arrays
    static int UIButton_loadTexture(lua_State* L);
    static int UIImageView_loadTexture(lua_State* L);
    static int UILayer_SetSwallowsTouches(lua_State* L);
    static int Array_objectAtIndex(lua_State* L);
};
