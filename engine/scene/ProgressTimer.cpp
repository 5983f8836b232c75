/*
 * Shows the part of a sprite that a percentage selects, as a growing rectangle or a radial fan of
 * triangles. shownPieces turns the settings into convex polygons in the sprite's content space;
 * visiblePieces copies them out, while draw cuts each to the frame's picture, maps it to texels
 * and passes it to the renderer. Pieces aren't cached, so a changed setting shows at the next
 * draw. The sprite is retained but not added as a child, so draw itself combines its colour and
 * opacity with the timer's.
 */
#include "engine/scene/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Pixel.h"
#include "engine/render/Renderer.h"

namespace lune {

namespace {
constexpr int kMaxClipped = 12;  // four points cut by four half-planes stay below this

// Cuts a convex polygon to a rectangle, one half-plane at a time, in fixed buffers (drawing runs
// every frame). Returns the point count left in out.
int clipToRect(const Point* poly, int n, const Rect& r, Point (&out)[kMaxClipped]) {
    // Each pass keeps the points inside one side and adds one where an edge crosses it, so the
    // order round the outline survives. A rectangle from (0, 0) to (50, 10) cut at x >= 20 becomes
    // (20, 0), (50, 0), (50, 10), (20, 10).
    Point a[kMaxClipped], b[kMaxClipped];
    int na = std::min(n, kMaxClipped);
    std::copy(poly, poly + na, a);
    const float x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
    // side 0..3: x >= x0, x <= x1, y >= y0, y <= y1.
    auto inside = [&](int side, Point p) {
        switch (side) {
            case 0: return p.x >= x0;
            case 1: return p.x <= x1;
            case 2: return p.y >= y0;
            default: return p.y <= y1;
        }
    };
    // Called only when p and q lie on different sides of the line, so the divisor can't be zero.
    auto cross = [&](int side, Point p, Point q) {
        if (side < 2) {
            const float x = side == 0 ? x0 : x1;
            return Point(x, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x));
        }
        const float y = side == 2 ? y0 : y1;
        return Point(p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y), y);
    };
    for (int side = 0; side < 4 && na > 0; ++side) {
        int nb = 0;
        for (int i = 0; i < na; ++i) {
            const Point p = a[i], q = a[(i + 1) % na];
            const bool ip = inside(side, p), iq = inside(side, q);
            if (ip && nb < kMaxClipped) b[nb++] = p;
            if (ip != iq && nb < kMaxClipped) b[nb++] = cross(side, p, q);
        }
        std::copy(b, b + nb, a);
        na = nb;
    }
    std::copy(a, a + na, out);
    return na;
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
    // The size is copied here, whereas shownPieces reads the sprite's size at each call.
    setContentSize(s ? s->contentSize() : Size());
}

void ProgressTimer::setPercentage(float p) { percentage_ = std::clamp(p, 0.0f, 100.0f); }

// The clamp keeps the bar within the content, and the sweep's centre inside the rectangle so that
// boundaryAt gets no negative distances.
void ProgressTimer::setMidpoint(Point p) { midpoint_ = Point(std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f)); }

void ProgressTimer::setBarChangeRate(Point r) { rate_ = Point(std::clamp(r.x, 0.0f, 1.0f), std::clamp(r.y, 0.0f, 1.0f)); }

std::vector<std::vector<Point>> ProgressTimer::visiblePieces() const {
    Piece shown[kMaxPieces];
    const int n = shownPieces(shown);
    std::vector<std::vector<Point>> pieces;
    for (int i = 0; i < n; ++i) pieces.emplace_back(shown[i].points, shown[i].points + shown[i].count);
    return pieces;
}

int ProgressTimer::shownPieces(Piece (&pieces)[kMaxPieces]) const {
    if (!sprite_) return 0;
    const Size s = sprite_->contentSize();
    const float alpha = percentage_ / 100.0f;
    if (alpha <= 0 || s.width <= 0 || s.height <= 0) return 0;
    if (type_ == Type::Bar) {
        Point m = midpoint_;
        if (reverse_) m = Point(1 - m.x, 1 - m.y);
        // At rate 1 the shown fraction equals alpha, at rate 0 it stays 1. The midpoint splits the
        // hidden rest: at 25 %, rate (1, 0) and midpoint (0.5, 0.5), the bar spans x 0.375 to
        // 0.625 at full height.
        const float fx = (1 - rate_.x) + rate_.x * alpha, fy = (1 - rate_.y) + rate_.y * alpha;
        const float x0 = m.x * (1 - fx), y0 = m.y * (1 - fy);
        const float x1 = x0 + fx, y1 = y0 + fy;
        pieces[0] = Piece{{{x0 * s.width, y0 * s.height}, {x1 * s.width, y0 * s.height},
                           {x1 * s.width, y1 * s.height}, {x0 * s.width, y1 * s.height}}, 4};
        return 1;
    }
    // Radial: triangles from the midpoint through the rectangle's outline, clockwise from the
    // point straight above it (anticlockwise when reversed), for alpha of a full turn.
    const Point c(midpoint_.x, midpoint_.y);
    // Takes the nearest side the ray meets, in unit-square coordinates, so from a central midpoint
    // 45 degrees hits the corner (1, 1) whatever the sprite's proportions. The 1e-7 bounds skip
    // sides the ray runs parallel to.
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
    float stops[5] = {0};
    const Point corners[4] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    // A triangle spanning a corner would cut it off, so each corner becomes a stop. Reversed
    // sweeps measure these angles anticlockwise, and the negation in the last loop turns them
    // back.
    for (int k = 0; k < 4; ++k) {
        float a = std::atan2(corners[k].x - c.x, corners[k].y - c.y);
        if (reverse_) a = -a;
        if (a < 0) a += twoPi;
        stops[k + 1] = a;
    }
    const float end = alpha * twoPi;
    std::sort(stops, stops + 5);
    float angles[6];
    int na = 0;
    for (float a : stops)
        if (a < end) angles[na++] = a;
    // With a central midpoint at 25 %, stops 0 and 45 degrees lie below the end at 90, giving two
    // triangles; a full turn gives five.
    angles[na++] = end;
    int count = 0;
    for (int i = 0; i + 1 < na; ++i) {
        float a0 = angles[i], a1 = angles[i + 1];
        // Stops coincide when the midpoint sits in a corner; such empty slivers are dropped.
        if (a1 - a0 < 1e-6f) continue;
        if (reverse_) { a0 = -a0; a1 = -a1; }
        const Point p0 = boundaryAt(a0), p1 = boundaryAt(a1);
        pieces[count++] = Piece{{{c.x * s.width, c.y * s.height}, {p0.x * s.width, p0.y * s.height},
                                 {p1.x * s.width, p1.y * s.height}, {}}, 3};
    }
    return count;
}

void ProgressTimer::draw(Renderer* r, const Affine& nodeToFrame) {
    if (!sprite_ || !sprite_->spriteFrame() || !sprite_->texture()) return;
    const Affine texelToLocal = sprite_->localFromTexel();
    const Affine localToTexel = texelToLocal.inverse();
    // The polygon is handed over in texels, so this matrix has to carry texels to the frame.
    const Affine m = nodeToFrame.concat(texelToLocal);
    const Rgb sc = sprite_->displayedColor(), tc = displayedColor();
    const Rgba tint(Rgb(uint8_t(px::mul8(sc.r, tc.r)), uint8_t(px::mul8(sc.g, tc.g)), uint8_t(px::mul8(sc.b, tc.b))),
                    uint8_t(px::mul8(sprite_->displayedOpacity(), displayedOpacity())));
    const Image& img = sprite_->texture()->image();
    const Rect region = sprite_->spriteFrame()->textureRegion();
    // An effect given to the timer wins; without one the sprite's own program draws.
    const ShaderProgram* shading = program() ? program() : sprite_->program();
    // A trimmed frame covers only part of the content: the rest is transparent, not smeared edge texels.
    const Rect picture = texelToLocal.applyRect(region);
    Piece shown[kMaxPieces];
    const int pieces = shownPieces(shown);
    for (int k = 0; k < pieces; ++k) {
        Point piece[kMaxClipped];
        const int n = clipToRect(shown[k].points, shown[k].count, picture, piece);
        // Too few points remain when a piece lies wholly in the trimmed margin.
        if (n < 3) continue;
        Point texel[kMaxClipped];
        for (int i = 0; i < n; ++i) texel[i] = localToTexel.apply(piece[i]);
        r->drawTexturePolygon(img, region, texel, n, m, tint, sprite_->blendFunc(), shading);
    }
}

}  // namespace lune
