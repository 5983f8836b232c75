// The global native functions the scripts call, as one table of entries (LuaRegisterFunc.cpp): most
// are plain functions whose arguments the binding layer reads and checks (LUNE_FUNCTION: a
// one-argument function reads the last argument given; a wrong argument is logged as "[LUA ERROR]
// <name> - arg0 is must to be <kind>" and gives no result); the ones below have rules of their own.
#pragma once

#include <lua.hpp>

class LuaRegisterFunc {
public:
    // Installs every function into the state; called once when the script host is made.
    static void registerFuncHandle(lua_State* L);

    // Events, scripts and the host
    static int dispatchEventHandle(lua_State* L);
    static int registerScriptHandler(lua_State* L);
    static int unregisterScriptHandler(lua_State* L);
    static int getModelData(lua_State* L);
    static int object_retain(lua_State* L);
    static int object_release(lua_State* L);

    // Layers
    static int addNode(lua_State* L);



};
