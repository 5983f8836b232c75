// Script types of the battle: the battle manager and level data.
#pragma once

#include <lua.hpp>

#include "Classes/battle/FightManage.h"
#include "Classes/battle/LevelData.h"
#include "engine/script/Binding.h"

LUNE_SCRIPT_TYPE(LevelData, "LevelData");
LUNE_SCRIPT_TYPE(FightManage, "FightManage");

class LuaFightBindings {
public:
    static void registerAll(lua_State* L);
};
