/*
 * Keeps a trail of past positions and draws it as a ribbon. Each update ages the points, drops
 * those that reached the fade time and appends the current position once it is far enough from the
 * last point. The update timer is set in onEnter and removed in onExit, and draw rebuilds the
 * triangles from the stored points.
 */
#include "engine/scene/MotionStreak.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/resources/TextureCache.h"

namespace lune {

MotionStreak* MotionStreak::create(float fade, float minSegment, float strokeWidth, Rgb color, Texture* texture) {
    auto* s = autoreleased(new MotionStreak());
    // Must stay above zero, since draw divides by it.
    s->fade_ = fade > 0 ? fade : 0.001f;
    s->minSeg_ = std::max(0.0f, minSegment);
    s->stroke_ = std::max(0.0f, strokeWidth);
    s->setColor(color);
    assignRetained(s->texture_, texture);
    return s;
}

MotionStreak* MotionStreak::create(float fade, float minSegment, float strokeWidth, Rgb color, const std::string& file) {
    return create(fade, minSegment, strokeWidth, color, file.empty() ? nullptr : TextureCache::instance().addImage(file));
}

MotionStreak::~MotionStreak() { releaseAndClear(texture_); }

void MotionStreak::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void MotionStreak::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void MotionStreak::reset() { points_.clear(); }

void MotionStreak::update(float dt) {
    for (StreakPoint& p : points_) p.age += dt;
    points_.erase(std::remove_if(points_.begin(), points_.end(), [&](const StreakPoint& p) { return p.age >= fade_; }),
                  points_.end());
    const Point here = position();
    // The 0.001 floor keeps a resting streak from adding a point on every update when minSeg_ is
    // 0.
    if (points_.empty() || points_.back().p.distance(here) >= std::max(minSeg_, 0.001f)) points_.push_back({here, 0});
}

// nodeToFrame includes this node's own transform. Multiplying by its inverse leaves the parent's,
// so old points stay put while the node moves on.
void MotionStreak::draw(Renderer* r, const Affine& nodeToFrame) {
    if (points_.size() < 2 || stroke_ <= 0) return;
    // Points are in the parent's space.
    const Affine parentToFrame = nodeToFrame.concat(nodeToParentTransform().inverse());
    const float half = stroke_ / 2;
    const Rgb c = displayedColor();
    const uint8_t opacity = displayedOpacity();
    const std::size_t n = points_.size();
    std::vector<Renderer::Vertex> left(n), right(n);
    const float texW = texture_ ? float(texture_->width()) : 0, texH = texture_ ? float(texture_->height()) : 0;
    for (std::size_t i = 0; i < n; ++i) {
        // At either end the missing neighbour is replaced by the point itself, so the direction
        // there comes from one segment.
        const Point prev = points_[i == 0 ? 0 : i - 1].p, next = points_[i + 1 < n ? i + 1 : i].p;
        Point dir = next - prev;
        const float len = dir.length();
        // Neighbours coincide when the path doubles back; a fixed direction then avoids dividing
        // by zero.
        dir = len > 0 ? dir / len : Point(1, 0);
        const Point normal(-dir.y * half, dir.x * half);
        // With a fade of 2, an age of 0.5 and a displayed opacity of 200, life is 0.75 and the
        // alpha 150.
        const float life = 1 - points_[i].age / fade_;
        const Rgba col(c, uint8_t(std::lround(std::clamp(life, 0.0f, 1.0f) * opacity)));
        // Texture coordinates are in pixels and spread by point index, not by distance travelled.
        const float u = texW * float(i) / float(n - 1);
        left[i] = {parentToFrame.apply(points_[i].p + normal), {u, 0}, col};
        right[i] = {parentToFrame.apply(points_[i].p - normal), {u, texH}, col};
    }
    std::vector<Renderer::Vertex> tris;
    tris.reserve((n - 1) * 6);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // Two triangles per segment share the diagonal from left[i] to right[i + 1], so 4 points
        // give 18 vertices.
        tris.insert(tris.end(), {left[i], right[i], right[i + 1], left[i], right[i + 1], left[i + 1]});
    }
    r->drawTriangles(texture_ ? &texture_->image() : nullptr, tris.data(), tris.size(), blend_, program());
}

}  // namespace lune
