// The tutorial as the scripts see it: the GuideData and MyRect types, and the native functions
// UI_Guide_*, GuideManager_getNowGuideData and UI_talkInfo_updataData.
#pragma once

#include <lua.hpp>

#include "Classes/guide/GuideData.h"
#include "Classes/widgets/MyRect.h"
#include "engine/script/Binding.h"

LUNE_SCRIPT_TYPE(GuideData, "GuideData");
LUNE_SCRIPT_TYPE(MyRect, "MyRect");

class LuaGuideBindings {
public:
    static void registerAll(lua_State* L);
    static void registerFuncHandle(lua_State* L);

    static int UI_Guide_nextGuide(lua_State* L);
    static int UI_Guide_reSetGuide(lua_State* L);
    // (layer name, widget name) -> the widget's box on screen {x, y, width, height} (its first
    // visible instance under that layer), or nil.
    static int UI_Guide_getWorldRect(lua_State* L);
};
