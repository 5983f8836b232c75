// The game's classes as script types (names, bases, method tables). Later classes add their own
// tables beside these with the same helpers (engine/script/Binding.h).
#pragma once

#include <lua.hpp>

#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaDictionary.h"
#include "Classes/models/ModelBase.h"
#include "Classes/models/ModelProBase.h"
#include "engine/script/Binding.h"

LUNE_SCRIPT_TYPE(LuaArray, "LuaArray");
LUNE_SCRIPT_TYPE(LuaDictionary, "LuaDictionary");
LUNE_SCRIPT_TYPE(ModelProBase, "ModelProBase");
LUNE_SCRIPT_TYPE(ModelBase, "ModelBase");

class LuaClassBindings {
public:
    // Registers every game type; called once when the script host is made, before any script runs.
    static void registerAll(lua_State* L);
};
