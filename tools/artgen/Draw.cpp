/*
 * Cairo drawing helpers for the generated art. The path functions only add to the current path,
 * leaving the caller to fill or stroke it, while orb and glow paint complete shapes. fillVertical
 * keeps the path, so a strokeWith can follow to outline the same shape; strokeWith consumes it.
 */
#include "tools/artgen/Draw.h"

#include <cmath>

namespace artgen {

Rgb beadColour(const std::string& word) {
    if (word == "hong") return rgb(0xE53935);
    if (word == "lan") return rgb(0x1E88E5);
    if (word == "lv") return rgb(0x43A047);
    if (word == "huang" || word == "jin") return rgb(0xFDD835);
    if (word == "xue" || word == "fen" || word == "xin") return rgb(0xFF5CA8);
    // Unlisted words get grey instead of an error.
    return rgb(0x9E9E9E);
}

void strokeWith(cairo_t* cr, double width, Rgb c, double alpha) {
    cairo_set_line_width(cr, width);
    source(cr, c, alpha);
    cairo_stroke(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Limits the radius to half the shorter side so corners cannot overlap: a 100 x 30 box asked
    // for 20 gets 15.
    r = std::min(r, std::min(w, h) / 2);
    // Drops the current point, which cairo_arc would otherwise join to the first corner with a
    // line. The straight sides come from that same joining between the arcs.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void fillVertical(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, alpha);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, alpha);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
}

void orb(cairo_t* cr, double cx, double cy, double r, Rgb c) {
    const Rgb dark = mix(c, rgb(0x000000), 0.45), light = mix(c, rgb(0xFFFFFF), 0.55);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    // The light starts up and to the left of the centre, which makes the disc look round: for r =
    // 10 it is 3 left, 3.5 up, with radius 1.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.35, r * 0.1, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(g, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(g, 0.55, c.r, c.g, c.b);
    cairo_pattern_add_color_stop_rgb(g, 1, dark.r, dark.g, dark.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    // The rim is 8% of the radius but at least 1 wide, so r = 50 gives 4 and r = 10 gives 1. Half
    // of it falls outside r.
    cairo_set_line_width(cr, std::max(1.0, r * 0.08));
    source(cr, mix(c, rgb(0x000000), 0.65));
    cairo_stroke(cr);
    // Highlight.
    ellipsePath(cr, cx - r * 0.28, cy - r * 0.45, r * 0.45, r * 0.25);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_fill(cr);
}

void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // Cairo stores path points already transformed, so restoring here keeps the ellipse but lets a
    // later stroke have even width. Both radii must be nonzero, as a zero scale puts the context
    // into an error state.
    cairo_restore(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, double rotation) {
    // Ten points 36 degrees apart alternate between the radii, starting with an outer one at the
    // rotation angle; -M_PI / 2 points the star up, since y runs down.
    for (int i = 0; i < 10; ++i) {
        const double a = rotation + i * M_PI / 5;
        const double r = i % 2 ? inner : outer;
        if (i == 0) cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void heartPath(cairo_t* cr, double cx, double cy, double r) {
    // Starts at the bottom tip, climbs the left side to the notch at cy - 0.4 r, and returns down
    // the mirrored right side.
    cairo_move_to(cr, cx, cy + r * 0.9);
    cairo_curve_to(cr, cx - r * 1.4, cy - r * 0.1, cx - r * 0.7, cy - r * 1.1, cx, cy - r * 0.4);
    cairo_curve_to(cr, cx + r * 0.7, cy - r * 1.1, cx + r * 1.4, cy - r * 0.1, cx, cy + r * 0.9);
    cairo_close_path(cr);
}

void glow(cairo_t* cr, double cx, double cy, double r, Rgb c, double alpha) {
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, alpha);
    cairo_pattern_add_color_stop_rgba(g, 0.25, c.r, c.g, c.b, alpha * 0.85);
    // Keeps the colour and drops only alpha, so the edge fades without darkening.
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

Picture ninePatch(const Picture& src, int l, int t, int r, int b, int w, int h) {
    Picture out(w, h);
    cairo_t* cr = out.draw();
    const int sw = src.width(), sh = src.height();
    // Corners keep their size while the middle bands stretch: a 30 wide source with l = r = 10
    // drawn 100 wide scales its middle 10 to 80.
    const int sx[4] = {0, l, sw - r, sw}, dx[4] = {0, l, w - r, w};
    const int sy[4] = {0, t, sh - b, sh}, dy[4] = {0, t, h - b, h};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const double sW = sx[i + 1] - sx[i], sH = sy[j + 1] - sy[j];
            const double dW = dx[i + 1] - dx[i], dH = dy[j + 1] - dy[j];
            // Skips empty bands, such as those of a zero border, which would divide by zero below.
            if (sW <= 0 || sH <= 0 || dW <= 0 || dH <= 0) continue;
            cairo_save(cr);
            cairo_rectangle(cr, dx[i], dy[j], dW, dH);
            cairo_clip(cr);
            cairo_translate(cr, dx[i], dy[j]);
            cairo_scale(cr, dW / sW, dH / sH);
            // The negative offset, in source pixels because the scale is already set, brings this
            // cell's source corner to the destination corner.
            cairo_set_source_surface(cr, src.surface(), -sx[i], -sy[j]);
            // Padding repeats the edge pixels, so filtering while stretching does not blend in
            // transparency from beyond the source.
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    }
    cairo_destroy(cr);
    return out;
}

}  // namespace artgen
