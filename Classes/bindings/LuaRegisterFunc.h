// The global native functions the scripts call. Each reads its arguments by stack position (a
// one-argument function reads the last argument given), calls one native operation and pushes at
// most one result; wrong arguments are logged ("[LUA ERROR] <name> - arg0 is must to be <kind>")
// and give no result.
#pragma once

#include <lua.hpp>

class LuaRegisterFunc {
public:
    // Installs every function into the state; called once when the script host is made.
    static void registerFuncHandle(lua_State* L);

    // Events, scripts and the host
    static int initRequire(lua_State* L);
    static int dispatchEventHandle(lua_State* L);
    static int registerScriptHandler(lua_State* L);
    static int unregisterScriptHandler(lua_State* L);
    static int getModelData(lua_State* L);
    static int TabletoJson(lua_State* L);
    static int object_retain(lua_State* L);
    static int object_release(lua_State* L);
    static int getUSE_SDK(lua_State* L);
    static int getDebughaveGuide(lua_State* L);
    static int getNormalFontName(lua_State* L);

    // Layers
    static int getLayerByName(lua_State* L);
    static int addNode(lua_State* L);
    static int LayerManage_pause(lua_State* L);
    static int smallAlert_CreatMe(lua_State* L);

    // Resources and texts
    static int getResNameByName(lua_State* L);
    static int getOldResNameByName(lua_State* L);
    static int LanManger_getConfigTextByName(lua_State* L);
    static int LanManger_getMyTextByName(lua_State* L);

    // Values and conversions
    static int EncryptUtil_getEncryptStrInt(lua_State* L);
    static int EncryptUtil_getEncryptStrFloat(lua_State* L);
    static int EncryptUtil_getEncryptStrString(lua_State* L);
    static int EncryptUtil_getIntByString(lua_State* L);
    static int EncryptUtil_getFloatByString(lua_State* L);
    static int EncryptUtil_getStrByString(lua_State* L);
    static int TransformType_getValueByPercent(lua_State* L);
    static int TransformType_floatFloor(lua_State* L);

    // Grid settings
    static int getBeadLieNum(lua_State* L);
    static int getBeadHangNum(lua_State* L);
    static int getBeadGridWidth(lua_State* L);
    static int getBeadGridHeight(lua_State* L);
    static int getBeadOffY(lua_State* L);
    static int setBeadLieNum(lua_State* L);
    static int setBeadHangNum(lua_State* L);
    static int setBeadGridWidth(lua_State* L);
    static int setBeadGridHeight(lua_State* L);
    static int setBeadOffY(lua_State* L);
};
