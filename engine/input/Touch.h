// One finger on the screen, in design units (y up).
#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"

namespace lune {

class Touch : public Object {
public:
    static Touch* create(int id, Point start);
    Touch(int id, Point start) : id_(id), start_(start), previous_(start), location_(start) {}

    Point location() const { return location_; }
    Point previousLocation() const { return previous_; }
    Point startLocation() const { return start_; }
    Point delta() const { return location_ - previous_; }
    int id() const { return id_; }

    // The old location must be saved before it is overwritten, or delta() would always be zero.
    // Starting at (0, 0), moves to (3, 4) and then (5, 4) leave a delta of (2, 0), with the start
    // unchanged.
    void moveTo(Point p) {
        previous_ = location_;
        location_ = p;
    }

private:
    int id_;
    Point start_, previous_, location_;
};

}  // namespace lune
