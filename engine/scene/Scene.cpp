/*
 * Creates autoreleased scene nodes whose content size is copied from the stage's current design
 * size.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Stage.h"

namespace lune {

Scene* Scene::create() { return autoreleased(new Scene()); }

Scene::Scene() { setContentSize(Stage::instance().viewport().designSize()); }

}  // namespace lune
