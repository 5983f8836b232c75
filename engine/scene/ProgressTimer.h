// Shows part of a sprite: a bar that grows from a midpoint along the change rate's axes, or a
// radial sweep clockwise from twelve o'clock around the midpoint. The percentage is 0..100.
#pragma once

#include "engine/scene/Sprite.h"

namespace lune {

class ProgressTimer : public Node {
public:
    enum class Type { Radial, Bar };

    // Null for a null sprite. The timer takes the sprite's content size; default: radial, 0 %,
    // midpoint (0.5, 0.5), change rate (1, 1).
    static ProgressTimer* create(Sprite* sprite);
    // Drawn with the timer's own program when it has one (program()), else with the sprite's.
    ~ProgressTimer() override;

    Sprite* sprite() const { return sprite_; }
    void setSprite(Sprite* s);
    Type type() const { return type_; }
    void setType(Type t) { type_ = t; }
    float percentage() const { return percentage_; }
    void setPercentage(float p);
    // Normalised point the bar grows from / the sweep turns around.
    Point midpoint() const { return midpoint_; }
    void setMidpoint(Point p);
    // For bars: 1 on an axis lets the bar grow along it, 0 keeps that axis full.
    Point barChangeRate() const { return rate_; }
    void setBarChangeRate(Point r);
    // Radial sweeps run anticlockwise; bars grow from the opposite side.
    bool isReverseDirection() const { return reverse_; }
    void setReverseDirection(bool r) { reverse_ = r; }

    // The shown part in the sprite's content space (y up), as convex pieces (for tests and drawing).
    std::vector<std::vector<Point>> visiblePieces() const;

    // The same without allocating (drawing): at most kMaxPieces pieces of up to four points.
    static constexpr int kMaxPieces = 6;
    struct Piece {
        Point points[4];
        int count = 0;
    };
    int shownPieces(Piece (&out)[kMaxPieces]) const;

    void draw(Renderer* r, const Affine& nodeToFrame) override;

private:
    ProgressTimer();
    Sprite* sprite_ = nullptr;
    Type type_ = Type::Radial;
    float percentage_ = 0;
    Point midpoint_{0.5f, 0.5f};
    Point rate_{1, 1};
    bool reverse_ = false;
};

}  // namespace lune
