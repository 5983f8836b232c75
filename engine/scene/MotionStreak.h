// A fading ribbon behind a moving node: the streak's own position is the point it follows (move
// the streak itself); it keeps the points it passed in its parent's space for `fade` seconds and
// draws them as a strip `strokeWidth` wide, fully opaque at the head and transparent at the tail.
#pragma once

#include <string>
#include <vector>

#include "engine/render/BlendFunc.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace lune {

class MotionStreak : public Node {
public:
    // texture may be null (a solid ribbon in the colour); the file form loads through the cache
    // and falls back to a solid ribbon when the file is missing.
    static MotionStreak* create(float fade, float minSegment, float strokeWidth, Rgb color, Texture* texture);
    static MotionStreak* create(float fade, float minSegment, float strokeWidth, Rgb color, const std::string& file);
    ~MotionStreak() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    // Forgets every point.
    void reset();
    std::size_t pointCount() const { return points_.size(); }

    BlendFunc blendFunc() const { return blend_; }
    void setBlendFunc(BlendFunc b) { blend_ = b; }

    void draw(Renderer* r, const Affine& nodeToFrame) override;

private:
    MotionStreak() = default;
    struct StreakPoint {
        Point p;
        float age;
    };
    float fade_ = 1, minSeg_ = 1, stroke_ = 1;
    Texture* texture_ = nullptr;
    std::vector<StreakPoint> points_;  // oldest first
    BlendFunc blend_ = BlendFunc::normal();
};

}  // namespace lune
