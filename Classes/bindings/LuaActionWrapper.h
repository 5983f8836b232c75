// Carries a script function registered as a role sprite's action callback: the sprite's complete
// (or frame) callback calls it with the label and the two frame numbers. The sprite holds the
// wrapper and releases it when it goes.
#pragma once

#include <string>

#include "engine/core/Object.h"

class LuaActionWrapper : public lune::Object {
public:
    void actionCompleteCallback(const std::string& label, int frame, int total);
    void actionFrameEventCallback(const std::string& label, int frame, int total);
};
