// The software renderer: draws textured and solid convex shapes into a target picture (the
// framebuffer, or a render texture's picture).
//
// Conventions, kept everywhere:
// - Target pixels: x right, y down, pixel (x, y) covers [x, x+1) x [y, y+1). A pixel is drawn when
//   its centre lies inside the shape (half-open on the right and bottom edges, so shapes that share
//   an edge never draw a pixel twice).
// - Sampling is nearest: a pixel takes the texel that contains its centre mapped back into texel
//   space, clamped to the source rectangle. Texel space is x right, y down, in texels.
// - Every colour is premultiplied by alpha: textures, the target, vertex colours, blending.
//   Tints are given as straight colour plus opacity (Rgba) and premultiplied here.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/Image.h"

namespace lune {

class ShaderProgram;

class Renderer {
public:
    struct Vertex {
        Point pos;    // target pixels
        Point uv;     // texels (ignored without a texture)
        Rgba color;   // straight colour and opacity
    };
    struct Stats {
        uint64_t draws = 0;        // shapes that reached the rasterizer
        uint64_t pixels = 0;       // pixels covered
        uint64_t skipped = 0;      // draws refused (program not linked)
        uint64_t fastSpans = 0;    // spans that took the unscaled axis-aligned path
    };

    // Draws into a framebuffer of its own.
    Renderer(int width, int height);
    // Draws into `target`, which must outlive the renderer (render textures).
    explicit Renderer(Image* target);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    Image& target() { return *target_; }
    const Image& target() const { return *target_; }
    int width() const { return target_->width(); }
    int height() const { return target_->height(); }
    // Resizes the renderer's own framebuffer (ignored for an external target); clears it.
    void resize(int width, int height);

    void clear(Rgba straight);

    // Clipping to rectangles in target pixels; nested clips intersect.
    void pushClip(const Rect& targetRect);
    void popClip();
    bool isClipping() const { return !clips_.empty(); }

    // The texel rectangle `src` of `texture` placed by `texelToTarget`.
    void drawTexture(const Image& texture, const Rect& src, const Affine& texelToTarget, Rgba tint,
                     BlendFunc blend, const ShaderProgram* program = nullptr);
    // A convex polygon given in texel space (inside `src`), drawn as drawTexture would draw it.
    void drawTexturePolygon(const Image& texture, const Rect& src, const Point* texelPolygon, int count,
                            const Affine& texelToTarget, Rgba tint, BlendFunc blend,
                            const ShaderProgram* program = nullptr);
    // A solid convex polygon in local space placed by `localToTarget`.
    void fillPolygon(const Point* polygon, int count, const Affine& localToTarget, Rgba color, BlendFunc blend);
    void fillRect(const Rect& local, const Affine& localToTarget, Rgba color, BlendFunc blend);
    // Triangles (count a multiple of 3) with colour and texture coordinates interpolated across
    // each; a null texture draws the vertex colours alone.
    void drawTriangles(const Image* texture, const Vertex* vertices, std::size_t count, BlendFunc blend,
                       const ShaderProgram* program = nullptr);

    const Stats& stats() const { return stats_; }
    void resetStats() { stats_ = Stats(); }
    // With fast paths off every span goes through the general sampler (tests compare the two).
    void setFastPathsEnabled(bool on) { fastPaths_ = on; }
    // Opaque spans whose program keeps them opaque are shaded straight into the target (on by
    // default; off shades into a scratch row and blends it, for measuring the difference).
    void setDirectShadingEnabled(bool on) { directShading_ = on; }

private:
    struct ClipBox { int x0, y0, x1, y1; };
    ClipBox currentClip() const;
    // Calls fn(y, x0, x1) for each covered span of a convex polygon in target space.
    template <class Fn>
    void forEachSpan(const Point* p, int n, Fn&& fn);
    bool programUsable(const ShaderProgram* program);
    // Source pixels (premultiplied) -> tinted or shaded -> blended into dst.
    void finishSpan(uint32_t* dst, const uint32_t* src, int n, uint32_t tint, BlendFunc blend,
                    const ShaderProgram* program);

    Image own_;
    Image* target_;
    std::vector<ClipBox> clips_;
    std::vector<uint32_t> scratch_, scratch2_;
    Stats stats_;
    bool fastPaths_ = true;
    bool directShading_ = true;
};

// Blends n premultiplied source pixels into dst with the pair of factors. Every channel saturates,
// so sources with colour above alpha (fragment program outputs) blend as a GPU would blend them.
void blendSpan(uint32_t* dst, const uint32_t* src, int n, BlendFunc blend);

}  // namespace lune
