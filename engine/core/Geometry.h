// Points, sizes, rectangles and 2D affine transforms, in single precision like the scene graph.
#pragma once

#include <cmath>

namespace lune {

// Provides the value types for 2D layout, with points and sizes combining into rectangles and
// transforms acting on points, vectors and rectangles. Operators return new values, apart from the
// compound assignments. Equality is exact, so results of float arithmetic are better compared with
// nearlyEquals. Division does not check for a zero divisor.
struct Point {
    float x = 0, y = 0;
    constexpr Point() = default;
    constexpr Point(float px, float py) : x(px), y(py) {}
    constexpr Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    constexpr Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    constexpr Point operator-() const { return {-x, -y}; }
    constexpr Point operator*(float s) const { return {x * s, y * s}; }
    constexpr Point operator/(float s) const { return {x / s, y / s}; }
    Point& operator+=(Point o) { x += o.x; y += o.y; return *this; }
    Point& operator-=(Point o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(Point o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(Point o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(Point o) const { return (*this - o).length(); }
    constexpr float dot(Point o) const { return x * o.x + y * o.y; }
    bool nearlyEquals(Point o, float eps = 1e-4f) const {
        return std::fabs(x - o.x) <= eps && std::fabs(y - o.y) <= eps;
    }
};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(Size o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(Size o) const { return !(*this == o); }
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
};

// Stored as origin and size, with the maximum edges computed on demand. Sizes are not normalised:
// a negative width puts maxX below minX, and contains then accepts no point.
struct Rect {
    Point origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr float minX() const { return origin.x; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr float midX() const { return origin.x + size.width * 0.5f; }
    constexpr float midY() const { return origin.y + size.height * 0.5f; }
    // All four edges are inside, so a point on the border shared by two neighbouring rectangles is
    // in both.
    constexpr bool contains(Point p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    // Touching edges count as intersecting: (0, 0, 10, 10) and (10, 0, 5, 5) do.
    constexpr bool intersects(const Rect& o) const {
        return !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() || o.maxY() < minY());
    }
    Rect unionWith(const Rect& o) const;
    Rect intersection(const Rect& o) const;
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
};

// | a c tx |
// | b d ty |   applied to column vectors (x, y, 1).
struct Affine {
    // The defaults form the identity, which the factories rely on by setting only the fields that
    // differ.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr Affine identity() { return {}; }
    static Affine translation(float x, float y) { Affine t; t.tx = x; t.ty = y; return t; }
    static Affine scaling(float sx, float sy) { Affine t; t.a = sx; t.d = sy; return t; }
    // Clockwise rotation in degrees, as nodes rotate.
    static Affine rotationDegrees(float deg);

    constexpr Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Leaves out the translation, for directions and offsets: with a scale of 2 and tx 10, (3, 0)
    // becomes (6, 0) here but (16, 0) through apply.
    constexpr Point applyVector(Point v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Rect applyRect(const Rect& r) const;
    // this applied after `inner`: (this * inner)(p) = this(inner(p)).
    Affine concat(const Affine& inner) const;
    Affine inverse() const;
    // Exact comparison, so a transform brought back by rounding arithmetic may fail this test.
    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
};

}  // namespace lune
