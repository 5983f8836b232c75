// The root of a tree that the stage runs.
#pragma once

#include "engine/scene/Node.h"

namespace lune {

class Scene : public Node {
public:
    // Content size: the stage's design size at creation.
    static Scene* create();
    Scene();
};

}  // namespace lune
