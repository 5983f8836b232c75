// A reference-counted holder of one rectangle, for callers that pass rectangles around as objects
// (tutorial steps, scripts).
#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"

class MyRect : public lune::Object {
public:
    // Autoreleased; the rectangle is zero until set.
    static MyRect* create();
    static MyRect* create(const lune::Rect& rect);

    const lune::Rect& getRect() const { return m_rect; }
    void setRect(const lune::Rect& rect) { m_rect = rect; }

    lune::Rect m_rect;
};
