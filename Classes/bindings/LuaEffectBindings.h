// The script types of the role and effect classes (SpriteBase, EffBase, EffFlash, EffShake) and the
// native functions of the effects: "setGray", "EffUtil_setColorMatrixFilterView",
// "registerActionCompleteScriptHandler" and "registerActionFrameEventScriptHandler".
#pragma once

#include <lua.hpp>

#include "Classes/effects/EffBase.h"
#include "Classes/effects/EffFlash.h"
#include "Classes/effects/EffShake.h"
#include "Classes/effects/MyAnimation.h"
#include "Classes/effects/MyArmature.h"
#include "Classes/effects/SpriteBase.h"
#include "engine/script/Binding.h"

LUNE_SCRIPT_TYPE(SpriteBase, "SpriteBase");
LUNE_SCRIPT_TYPE(EffBase, "EffBase");
LUNE_SCRIPT_TYPE(EffFlash, "EffFlash");
LUNE_SCRIPT_TYPE(EffShake, "EffShake");
// Results only: scripts see a role's frame animation as an interval action and its armature as a node.
LUNE_SCRIPT_TYPE(MyAnimation, "IntervalAction");
LUNE_SCRIPT_TYPE(MyArmature, "Node");

class LuaEffectBindings {
public:
    // Registers the types (and the engine's action types they derive from, when missing) and the
    // native functions; called with the other game types when the script host is made.
    static void registerAll(lua_State* L);

    static int setGray(lua_State* L);
    static int EffUtil_setColorMatrixFilterView(lua_State* L);
    static int registerActionCompleteScriptHandler(lua_State* L);
    static int registerActionFrameEventScriptHandler(lua_State* L);
};
