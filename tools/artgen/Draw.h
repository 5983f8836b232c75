// Small cairo helpers shared by the drawn art: colours, rounded shapes, glossy orbs, nine-slice
// stretching of source pictures.
#pragma once

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "tools/artgen/Picture.h"

namespace artgen {

struct Rgb {
    double r, g, b;
};

inline Rgb rgb(uint32_t hex) { return {((hex >> 16) & 255) / 255.0, ((hex >> 8) & 255) / 255.0, (hex & 255) / 255.0}; }
inline Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
inline void source(cairo_t* cr, Rgb c, double a = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

// The bead colours by word: "hong" red, "lan" blue, "lv" green, "huang" yellow, "xue" healing pink,
// "hui" grey.
Rgb beadColour(const std::string& word);

// Strokes the current path with a line of the width and colour.
void strokeWith(cairo_t* cr, double width, Rgb c, double alpha = 1);

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A vertical two-colour gradient filling the current path (kept).
void fillVertical(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha = 1);
// A glossy ball of radius r at (cx, cy).
void orb(cairo_t* cr, double cx, double cy, double r, Rgb c);
// An ellipse path centred at (cx, cy), as a new sub-path.
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);
// A five-pointed star path.
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, double rotation = -M_PI / 2);
// A heart path, about 2r wide.
void heartPath(cairo_t* cr, double cx, double cy, double r);
// A soft radial glow of colour c, opaque at the centre.
void glow(cairo_t* cr, double cx, double cy, double r, Rgb c, double alpha = 1);

// Stretches `src` to w x h keeping the corners (the given insets) unscaled.
Picture ninePatch(const Picture& src, int left, int top, int right, int bottom, int w, int h);

}  // namespace artgen
