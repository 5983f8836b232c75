// What actions animate. Nodes implement it; the action layer needs nothing else of them.
#pragma once

#include <cstdint>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Object.h"

namespace lune {

class ActionTarget : public Object {
public:
    virtual Point position() const = 0;
    virtual void setPosition(Point p) = 0;
    virtual float scaleX() const = 0;
    virtual float scaleY() const = 0;
    virtual void setScaleX(float s) = 0;
    virtual void setScaleY(float s) = 0;
    // Degrees, clockwise.
    virtual float rotation() const = 0;
    virtual void setRotation(float degrees) = 0;
    virtual uint8_t opacity() const = 0;
    virtual void setOpacity(uint8_t o) = 0;
    virtual Rgb color() const = 0;
    virtual void setColor(Rgb c) = 0;
    virtual bool isVisible() const = 0;
    virtual void setVisible(bool v) = 0;
    // Detaches from the parent; with cleanup, the target's actions and timers stop too.
    virtual void removeFromParent(bool cleanup) = 0;
};

}  // namespace lune
