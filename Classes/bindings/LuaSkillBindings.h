// Skills and the skill and buff operations of roles as script types.
#pragma once

#include <lua.hpp>

#include "Classes/combat/SkillData.h"
#include "Classes/bindings/LuaModelBindings.h"
#include "engine/script/Binding.h"

LUNE_SCRIPT_TYPE(SkillData, "SkillData");

class LuaSkillBindings {
public:
    // "SkillData" (base "ModelProBase") and the skill and buff methods of "RoleModel".
    static void registerAll(lua_State* L);
};
