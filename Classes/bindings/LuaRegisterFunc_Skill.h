// The native functions for scripts that belong to skills: a skill's target text.
#pragma once

#include <lua.hpp>

class LuaRegisterFunc_Skill {
public:
    static void registerFuncHandle(lua_State* L);

    // (skill, target text): Fight_skill::initSkillTargetByStr.
};
