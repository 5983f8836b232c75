#include "engine/scene/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Pixel.h"
#include "engine/render/Renderer.h"

namespace lune {

namespace {
// Cuts a convex polygon to a rectangle (one half-plane at a time).
std::vector<Point> clipToRect(std::vector<Point> poly, const Rect& r) {
    auto clipEdge = [](const std::vector<Point>& in, auto inside, auto cross) {
        std::vector<Point> out;
        for (std::size_t i = 0; i < in.size(); ++i) {
            const Point a = in[i], b = in[(i + 1) % in.size()];
            const bool ia = inside(a), ib = inside(b);
            if (ia) out.push_back(a);
            if (ia != ib) out.push_back(cross(a, b));
        }
        return out;
    };
    auto atX = [](float x) {
        return [x](Point a, Point b) { return Point(x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)); };
    };
    auto atY = [](float y) {
        return [y](Point a, Point b) { return Point(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y); };
    };
    const float x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
    poly = clipEdge(poly, [x0](Point p) { return p.x >= x0; }, atX(x0));
    if (poly.empty()) return poly;
    poly = clipEdge(poly, [x1](Point p) { return p.x <= x1; }, atX(x1));
    if (poly.empty()) return poly;
    poly = clipEdge(poly, [y0](Point p) { return p.y >= y0; }, atY(y0));
    if (poly.empty()) return poly;
    return clipEdge(poly, [y1](Point p) { return p.y <= y1; }, atY(y1));
}
}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    if (!sprite) return nullptr;
    auto* t = autoreleased(new ProgressTimer());
    t->setSprite(sprite);
    return t;
}

ProgressTimer::ProgressTimer() { setAnchorPoint(Point(0.5f, 0.5f)); }

ProgressTimer::~ProgressTimer() { releaseAndClear(sprite_); }

void ProgressTimer::setSprite(Sprite* s) {
    assignRetained(sprite_, s);
    setContentSize(s ? s->contentSize() : Size());
}

void ProgressTimer::setPercentage(float p) { percentage_ = std::clamp(p, 0.0f, 100.0f); }

void ProgressTimer::setMidpoint(Point p) { midpoint_ = Point(std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f)); }

void ProgressTimer::setBarChangeRate(Point r) { rate_ = Point(std::clamp(r.x, 0.0f, 1.0f), std::clamp(r.y, 0.0f, 1.0f)); }

std::vector<std::vector<Point>> ProgressTimer::visiblePieces() const {
    std::vector<std::vector<Point>> pieces;
    if (!sprite_) return pieces;
    const Size s = sprite_->contentSize();
    const float alpha = percentage_ / 100.0f;
    if (alpha <= 0 || s.width <= 0 || s.height <= 0) return pieces;
    if (type_ == Type::Bar) {
        Point m = midpoint_;
        if (reverse_) m = Point(1 - m.x, 1 - m.y);
        const float fx = (1 - rate_.x) + rate_.x * alpha, fy = (1 - rate_.y) + rate_.y * alpha;
        const float x0 = m.x * (1 - fx), y0 = m.y * (1 - fy);
        const float x1 = x0 + fx, y1 = y0 + fy;
        pieces.push_back({{x0 * s.width, y0 * s.height}, {x1 * s.width, y0 * s.height},
                          {x1 * s.width, y1 * s.height}, {x0 * s.width, y1 * s.height}});
        return pieces;
    }
    // Radial: triangles from the midpoint through the rectangle's outline, clockwise from the
    // point straight above it (anticlockwise when reversed), for alpha of a full turn.
    const Point c(midpoint_.x, midpoint_.y);
    auto boundaryAt = [&](float angle) {  // angle clockwise from up
        const float dx = std::sin(angle), dy = std::cos(angle) ;
        float t = 1e9f;
        if (dx > 1e-7f) t = std::min(t, (1 - c.x) / dx);
        if (dx < -1e-7f) t = std::min(t, -c.x / dx);
        if (dy > 1e-7f) t = std::min(t, (1 - c.y) / dy);
        if (dy < -1e-7f) t = std::min(t, -c.y / dy);
        return Point(c.x + dx * t, c.y + dy * t);
    };
    // Corner angles clockwise from up, so the outline is followed exactly.
    const float twoPi = 6.28318530718f;
    std::vector<float> stops{0};
    const Point corners[4] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    for (const Point& k : corners) {
        float a = std::atan2(k.x - c.x, k.y - c.y);
        if (reverse_) a = -a;
        if (a < 0) a += twoPi;
        stops.push_back(a);
    }
    const float end = alpha * twoPi;
    std::sort(stops.begin(), stops.end());
    std::vector<float> angles;
    for (float a : stops)
        if (a < end) angles.push_back(a);
    angles.push_back(end);
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        float a0 = angles[i], a1 = angles[i + 1];
        if (a1 - a0 < 1e-6f) continue;
        if (reverse_) { a0 = -a0; a1 = -a1; }
        const Point p0 = boundaryAt(a0), p1 = boundaryAt(a1);
        pieces.push_back({{c.x * s.width, c.y * s.height}, {p0.x * s.width, p0.y * s.height}, {p1.x * s.width, p1.y * s.height}});
    }
    return pieces;
}

void ProgressTimer::draw(Renderer* r, const Affine& nodeToFrame) {
    if (!sprite_ || !sprite_->spriteFrame() || !sprite_->texture()) return;
    const Affine texelToLocal = sprite_->localFromTexel();
    const Affine localToTexel = texelToLocal.inverse();
    const Affine m = nodeToFrame.concat(texelToLocal);
    const Rgb sc = sprite_->displayedColor(), tc = displayedColor();
    const Rgba tint(Rgb(uint8_t(px::mul8(sc.r, tc.r)), uint8_t(px::mul8(sc.g, tc.g)), uint8_t(px::mul8(sc.b, tc.b))),
                    uint8_t(px::mul8(sprite_->displayedOpacity(), displayedOpacity())));
    const Image& img = sprite_->texture()->image();
    const Rect region = sprite_->spriteFrame()->textureRegion();
    // A trimmed frame covers only part of the content: the rest is transparent, not smeared edge texels.
    const Rect picture = texelToLocal.applyRect(region);
    for (const auto& whole : visiblePieces()) {
        const std::vector<Point> piece = clipToRect(whole, picture);
        Point texel[12];
        const int n = int(std::min<std::size_t>(piece.size(), 12));
        if (n < 3) continue;
        for (int i = 0; i < n; ++i) texel[i] = localToTexel.apply(piece[std::size_t(i)]);
        r->drawTexturePolygon(img, region, texel, n, m, tint, sprite_->blendFunc(), sprite_->program());
    }
}

}  // namespace lune
