// What a node answers to touches. onBegan returning true claims the touch: the listener then gets
// the touch's moves, its end or its cancellation.
#pragma once

#include <functional>

#include "engine/core/Object.h"
#include "engine/input/Touch.h"

namespace lune {

class TouchListener : public Object {
public:
    static TouchListener* create();

    std::function<bool(Touch*)> onBegan;  // unset: never claims
    std::function<void(Touch*)> onMoved, onEnded, onCancelled;
    // A claiming listener that swallows keeps the touch from every listener below it.
    bool swallow = false;
    // A disabled listener is skipped, and stops getting the moves of a touch it claimed.
    bool enabled = true;
};

}  // namespace lune
