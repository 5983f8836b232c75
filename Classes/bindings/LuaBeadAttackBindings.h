// The monster-skill methods of "BeadModel" that work through the bead on the grid: the next skill
// of a monster's ordered list and the use of its defence skills.
#pragma once

#include <lua.hpp>

class LuaBeadAttackBindings {
public:
    // After "BeadModel" and "SkillData" are registered (registering a type again extends it).
    static void registerAll(lua_State* L);
};
