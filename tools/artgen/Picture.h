// A picture the generator works on: a cairo image surface (premultiplied ARGB) that it reads from
// PNG or JPEG, draws on, transforms and writes back out as PNG.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <map>
#include <string>

namespace artgen {

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

class Picture {
public:
    Picture() = default;
    Picture(int w, int h);  // fully transparent
    Picture(const Picture& other);
    Picture& operator=(const Picture& other);
    Picture(Picture&& other) noexcept;
    Picture& operator=(Picture&& other) noexcept;
    ~Picture();

    // PNG or JPEG by content. An empty picture (valid() false) when the file cannot be read.
    static Picture load(const std::string& path);
    // PNG, quick to write (the generator runs on every build that changes its inputs).
    bool save(const std::string& path) const;

    bool valid() const { return surface_ != nullptr; }
    int width() const;
    int height() const;
    cairo_surface_t* surface() const { return surface_; }
    // A drawing context on the picture; the caller destroys it.
    cairo_t* draw() const;

    // Straight (not premultiplied) RGBA of one pixel.
    uint32_t pixel(int x, int y) const;

    // Scaled to w x h with a smooth filter (or nearest neighbour).
    Picture scaled(int w, int h, bool smooth = true) const;
    Picture scaledBy(double f, bool smooth = true) const;
    Picture flippedX() const;
    Picture cropped(const Box& b) const;
    // The picture placed on a larger transparent canvas at (x, y).
    Picture placedOn(int canvasW, int canvasH, int x, int y) const;
    // The smallest box holding every pixel with alpha above the threshold.
    Box opaqueBounds(int alphaThreshold = 0) const;

    // Colours found in the map (exact RGB, any alpha) become the mapped colour.
    void recolour(const std::map<uint32_t, uint32_t>& rgbMap);
    // Multiplies every pixel by (r, g, b, a) in 0..1.
    void modulate(double r, double g, double b, double a);
    // Moves every colour toward white by t (0..1), keeping alpha.
    void whiten(double t);

private:
    explicit Picture(cairo_surface_t* s) : surface_(s) {}
    cairo_surface_t* surface_ = nullptr;
};

}  // namespace artgen
