// The game's own widgets as script types: the rich-text label, the scroll view, the star row and the
// scripts' button menu.
#pragma once

#include <lua.hpp>

#include "Classes/widgets/CustomScrollView.h"
#include "Classes/widgets/HTMLLabelTTF.h"
#include "Classes/widgets/StarShow.h"
#include "Classes/widgets/UILuaButton.h"
#include "engine/scene/Menu.h"
#include "engine/script/Binding.h"

LUNE_SCRIPT_TYPE(HTMLLabelTTF, "HTMLLabelTTF");
LUNE_SCRIPT_TYPE(CustomScrollView, "CustomScrollView");
LUNE_SCRIPT_TYPE(StarShow, "StarShow");
LUNE_SCRIPT_TYPE(UILuaButton, "UILuaButton");

class LuaWidgetBindings {
public:
    static void registerAll(lua_State* L);
};
