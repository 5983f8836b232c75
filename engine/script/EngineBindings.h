// The engine's own classes as script types: Object (the root), Node, Layer, Scene, ColorLayer, Sprite.
#pragma once

#include <lua.hpp>

#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/script/Binding.h"

LUNE_SCRIPT_TYPE(lune::Node, "Node");
LUNE_SCRIPT_TYPE(lune::Layer, "Layer");
LUNE_SCRIPT_TYPE(lune::Scene, "Scene");
LUNE_SCRIPT_TYPE(lune::ColorLayer, "ColorLayer");
LUNE_SCRIPT_TYPE(lune::Sprite, "Sprite");

namespace lune::script {

void registerEngineTypes(lua_State* L);

}  // namespace lune::script
