/*
 * Computes rectangle combinations and affine transforms. Rectangles are handled as minimum and
 * maximum edges and turned back into origin and size at the end.
 */
#include "engine/core/Geometry.h"

#include <algorithm>

namespace lune {

// An empty rectangle still counts by its origin: {} joined with (10, 10, 5, 5) gives (0, 0, 15,
// 15).
Rect Rect::unionWith(const Rect& o) const {
    float x0 = std::min(minX(), o.minX()), y0 = std::min(minY(), o.minY());
    float x1 = std::max(maxX(), o.maxX()), y1 = std::max(maxY(), o.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::intersection(const Rect& o) const {
    float x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
    float x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
    // Rectangles that only touch pass this test and give a result of zero width or height;
    // separate ones give the zero rectangle.
    if (x1 < x0 || y1 < y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

Affine Affine::rotationDegrees(float deg) {
    // Negated because positive angles turn clockwise with y up: 90 degrees takes (1, 0) to (0,
    // -1).
    const float r = -deg * 3.14159265358979323846f / 180.0f;
    Affine t;
    t.a = std::cos(r);
    t.b = std::sin(r);
    t.c = -t.b;
    t.d = t.a;
    return t;
}

// Returns the upright box around the four moved corners, so a turned rectangle generally gets a
// larger box.
Rect Affine::applyRect(const Rect& r) const {
    Point p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                  apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point& q : p) {
        x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Affine Affine::concat(const Affine& in) const {
    Affine r;
    r.a = a * in.a + c * in.b;
    r.b = b * in.a + d * in.b;
    r.c = a * in.c + c * in.d;
    r.d = b * in.c + d * in.d;
    r.tx = a * in.tx + c * in.ty + tx;
    r.ty = b * in.tx + d * in.ty + ty;
    return r;
}

Affine Affine::inverse() const {
    const float det = a * d - b * c;
    // A transform that flattens the plane, such as a scale of 0, has no inverse; callers get
    // identity.
    if (det == 0) return identity();
    const float k = 1.0f / det;
    Affine r;
    r.a = d * k;
    r.b = -b * k;
    r.c = -c * k;
    r.d = a * k;
    r.tx = (c * ty - d * tx) * k;
    r.ty = (b * tx - a * ty) * k;
    return r;
}

}  // namespace lune
