// The engine's UI widgets as script types: UIWidget (the base the "w" result letter checks) and its
// kinds, and the UI layer.
#pragma once

#include <lua.hpp>

#include "engine/script/Binding.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Widgets.h"

LUNE_SCRIPT_TYPE(lune::UIWidget, "UIWidget");
LUNE_SCRIPT_TYPE(lune::UIPanel, "UIPanel");
LUNE_SCRIPT_TYPE(lune::UIButton, "UIButton");
LUNE_SCRIPT_TYPE(lune::UIImageView, "UIImageView");
LUNE_SCRIPT_TYPE(lune::UILabel, "UILabel");
LUNE_SCRIPT_TYPE(lune::UIBitmapLabel, "UIBitmapLabel");
LUNE_SCRIPT_TYPE(lune::UILoadingBar, "UILoadingBar");
LUNE_SCRIPT_TYPE(lune::UIScrollView, "UIScrollView");
LUNE_SCRIPT_TYPE(lune::UIListView, "UIListView");
LUNE_SCRIPT_TYPE(lune::UILayer, "UILayer");

namespace lune::script {

void registerUiTypes(lua_State* L);

}  // namespace lune::script
