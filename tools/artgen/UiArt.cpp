#include "tools/artgen/UiArt.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <string>
#include <vector>

#include "tools/artgen/Draw.h"
#include "tools/artgen/Fonts.h"
#include "tools/artgen/Sheet.h"

namespace artgen {

namespace {

// Each word becomes part of two file names in makeUiArt(), pre_ and di_, and is the key given to
// beadColour(). beadIcon() also compares against "xue", so renaming that entry would silently lose
// its heart.
const std::vector<std::string> kColourWords = {"hong", "lan", "lv", "huang", "xue"};

// A picture fitted into w x h (aspect kept), centred.
Picture fitted(const Picture& p, int w, int h) {
    // Trims the nearly transparent margin first, so that the visible drawing and not its padding
    // is fitted. A picture with no such area is used whole, which avoids scaling by an empty box.
    const Box b = p.opaqueBounds(8);
    const Picture src = b.empty() ? p : p.cropped(b);
    // The smaller ratio keeps both sides inside the box. A trimmed 40x80 picture in an 80x80 box
    // gives min(2, 1) = 1, stays 40x80 and is placed at x = 20, y = 0.
    const double f = std::min(double(w) / src.width(), double(h) / src.height());
    const Picture s = src.scaledBy(f);
    return s.placedOn(w, h, (w - s.width()) / 2, (h - s.height()) / 2);
}

// A picture covering w x h (aspect kept), cropped about its centre.
Picture covering(const Picture& p, int w, int h, double focusY = 0.5) {
    // The larger ratio leaves no gap on either side. A 1920x1080 source for 640x960 gives
    // max(0.33, 0.89), so it becomes about 1707x960 and roughly 533 columns are cut from the left.
    const double f = std::max(double(w) / p.width(), double(h) / p.height());
    const Picture s = p.scaledBy(f);
    const int x = (s.width() - w) / 2;
    // focusY shares out the spare height: with 200 rows to spare, 0.4 drops 80 above and 120
    // below. If rounding leaves the scaled picture a row short, the inner max keeps the upper
    // bound at 0, since std::clamp needs its bounds in order.
    const int y = std::clamp(int((s.height() - h) * focusY), 0, std::max(0, s.height() - h));
    return s.cropped({x, y, w, h});
}

Picture word(Output& out, const std::string& text, double size, uint32_t top, uint32_t bottom, uint32_t outline) {
    // The last two style values grow with the text size, so 64 passes 6.4 and 4. logo() bypasses
    // this helper and gives fixed values instead.
    return textPicture(out, text, {"DejaVuSans-Bold.ttf", size, top, bottom, outline, size / 10, size / 16});
}

// Each bead colour has a shape of its own, so colours read without telling hues apart: red a
// triangle, blue a circle, green a diamond, gold a star, healing a heart.
void colourSymbolPath(cairo_t* cr, const std::string& c, double cx, double cy, double r) {
    cairo_new_path(cr);
    if (c == "hong") {
        cairo_move_to(cr, cx, cy - r);
        cairo_line_to(cr, cx + r * 0.95, cy + r * 0.7);
        cairo_line_to(cr, cx - r * 0.95, cy + r * 0.7);
        cairo_close_path(cr);
    } else if (c == "lan") {
        cairo_arc(cr, cx, cy, r * 0.8, 0, 2 * M_PI);
    } else if (c == "lv") {
        cairo_move_to(cr, cx, cy - r);
        cairo_line_to(cr, cx + r * 0.8, cy);
        cairo_line_to(cr, cx, cy + r);
        cairo_line_to(cr, cx - r * 0.8, cy);
        cairo_close_path(cr);
    } else if (c == "huang") {
        for (int k = 0; k < 10; ++k) {
            const double a = -M_PI / 2 + k * M_PI / 5, rr = k % 2 ? r * 0.45 : r;
            if (k == 0) cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
            else cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        }
        cairo_close_path(cr);
    } else {
        heartPath(cr, cx, cy + r * 0.1, r * 0.95);
    }
}

void colourSymbol(cairo_t* cr, const std::string& c, double cx, double cy, double r) {
    colourSymbolPath(cr, c, cx, cy, r);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_fill_preserve(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    strokeWith(cr, std::max(1.5, r * 0.18), rgb(0x000000), 0.7);
}

Picture beadIcon(const std::string& c) {
    return drawn(40, 40, [&](cairo_t* cr) {
        orb(cr, 20, 20, 17, beadColour(c));
        colourSymbol(cr, c, 20, 20, 9);
    });
}

// The bead itself, behind the figure: a tile of nearly the whole cell (123 x 146) in the bead's
// colour with its shape in the top right corner; the healing bead also carries a large cross.
Picture beadTile(const std::string& c) {
    constexpr int w = 116, h = 138;
    return drawn(w, h, [&](cairo_t* cr) {
        const Rgb col = beadColour(c);
        roundedRect(cr, 2, 2, w - 4, h - 4, 18);
        // Deeper than the colour itself, so the figure's bright rim stands out on it.
        fillVertical(cr, 2, h - 2, mix(col, rgb(0x000000), 0.15), mix(col, rgb(0x000000), 0.5), 0.8);
        roundedRect(cr, 2, 2, w - 4, h - 4, 18);
        strokeWith(cr, 3, mix(col, rgb(0xFFFFFF), 0.45), 0.95);
        if (c == "xue") {
            cairo_new_path(cr);
            cairo_rectangle(cr, w / 2.0 - 14, 22, 28, 94);
            cairo_rectangle(cr, w / 2.0 - 47, 55, 94, 28);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.4);
            cairo_fill(cr);
        }
        cairo_arc(cr, w - 21, 21, 15, 0, 2 * M_PI);
        source(cr, mix(col, rgb(0x000000), 0.45), 0.9);
        cairo_fill(cr);
        colourSymbol(cr, c, w - 21, 21, 11);
    });
}

Picture jobIcon(Output& out, const std::string& attack) {
    const Picture icon = out.source("data/core/images/attacks/" + attack + ".png");
    return drawn(40, 40, [&](cairo_t* cr) {
        roundedRect(cr, 1, 1, 38, 38, 8);
        fillVertical(cr, 1, 39, rgb(0x3A3326), rgb(0x15120C));
        strokeWith(cr, 2, rgb(0xC9A45A));
        // Scaled straight to 34x34, without the trimming and centring of fitted(). Drawn at offset
        // 3, it leaves an even border of 3 in the 40x40 tile for the rim.
        const Picture s = icon.scaled(34, 34);
        cairo_set_source_surface(cr, s.surface(), 3, 3);
        cairo_paint(cr);
    });
}

Picture shadowOf(const std::string& c) {
    return drawn(120, 56, [&](cairo_t* cr) {
        const Rgb col = beadColour(c);
        ellipsePath(cr, 60, 28, 56, 24);
        // The gradient is circular with radius 56 while the ellipse is only 24 high from its
        // centre. It therefore fades to nothing at the left and right ends, but is still at about
        // 0.39 alpha along the top and bottom edges, where the ring below covers the cut.
        cairo_pattern_t* g = cairo_pattern_create_radial(60, 28, 0, 60, 28, 56);
        cairo_pattern_add_color_stop_rgba(g, 0, col.r, col.g, col.b, 0.15);
        cairo_pattern_add_color_stop_rgba(g, 0.7, col.r, col.g, col.b, 0.55);
        cairo_pattern_add_color_stop_rgba(g, 1, col.r, col.g, col.b, 0);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        // cairo keeps its own reference to the current source, so only the reference made here is
        // dropped. Each pattern created in these helpers needs this matching destroy.
        cairo_pattern_destroy(g);
        ellipsePath(cr, 60, 28, 50, 20);
        strokeWith(cr, 3, mix(col, rgb(0xFFFFFF), 0.3), 0.9);
    });
}

Picture bar(int w, int h, Rgb top, Rgb bottom) {
    return drawn(w, h, [&](cairo_t* cr) {
        roundedRect(cr, 0, 0, w, h, h / 2.0);
        fillVertical(cr, 0, h, top, bottom);
        // fillVertical() leaves the path in place, which is what lets other helpers stroke the
        // same outline afterwards. Without this reset the white highlight would also cover the
        // whole bar.
        cairo_new_path(cr);
        roundedRect(cr, 2, 1, w - 4, h * 0.4, h / 4.0);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
        cairo_fill(cr);
    });
}

// Callers make this larger than the bar that goes with it, so that a dark margin shows all round:
// 106x16 behind 100x10 leaves 3 on each side, and 410x32 behind 400x22 leaves 5.
Picture barBack(int w, int h) {
    return drawn(w, h, [&](cairo_t* cr) {
        roundedRect(cr, 0.5, 0.5, w - 1, h - 1, h / 2.0);
        fillVertical(cr, 0, h, rgb(0x1A1A1A), rgb(0x3A3A3A), 0.9);
        strokeWith(cr, 1.5, rgb(0x000000));
    });
}

// A rounded badge with a coloured face, a gold rim and a word on it.
Picture badge(Output& out, int w, int h, Rgb face, const std::string& text, double size) {
    // An empty text skips the font rendering altogether and leaves an invalid picture, which the
    // check below uses to paint the face alone. In that case size is not used.
    Picture label = text.empty() ? Picture() : word(out, text, size, 0xFFFFFF, 0xE0E0E0, 0x000000);
    return drawn(w, h, [&](cairo_t* cr) {
        roundedRect(cr, 1.5, 1.5, w - 3, h - 3, h / 3.0);
        fillVertical(cr, 0, h, mix(face, rgb(0xFFFFFF), 0.25), mix(face, rgb(0x000000), 0.35));
        strokeWith(cr, 2.5, rgb(0xE8C068));
        if (label.valid()) {
            // The label is centred but never shrunk, so the caller must choose a text size that
            // fits the badge; anything wider is cut off at the picture's edge.
            cairo_set_source_surface(cr, label.surface(), (w - label.width()) / 2.0, (h - label.height()) / 2.0);
            cairo_paint(cr);
        }
    });
}

Picture panel(int w, int h, Rgb top, Rgb bottom, double alpha, Rgb rim) {
    return drawn(w, h, [&](cairo_t* cr) {
        roundedRect(cr, 2, 2, w - 4, h - 4, 12);
        fillVertical(cr, 0, h, top, bottom, alpha);
        strokeWith(cr, 3, rim);
        // The second, fainter line runs 5 inside the first, and its radius drops from 12 to 8 to
        // suit. Sizes must stay well above 14, or this inner rectangle has no room; the smallest
        // used is 60x60, which leaves 46x46.
        roundedRect(cr, 7, 7, w - 14, h - 14, 8);
        strokeWith(cr, 1, rim, 0.5);
    });
}

Picture button(Output& out, const std::string& source, int w, int h, bool pressed) {
    Picture b = out.source(source);
    Picture p = ninePatch(b, 10, 10, 10, 10, w, h);
    // The darkening is applied on top of whatever source was given. The callers pass the pressed
    // image as well, so the two states differ in both shape and brightness.
    if (pressed) p.modulate(0.75, 0.75, 0.75, 1);
    return p;
}

Picture reticle(Rgb c, bool corners) {
    return drawn(100, 100, [&](cairo_t* cr) {
        cairo_set_line_width(cr, 4);
        source(cr, c);
        // cairo_arc would draw a line from any current point to the start of the circle. Each
        // cairo_stroke here clears the path, so the two rings and the ticks stay separate.
        cairo_arc(cr, 50, 50, 38, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 2);
        cairo_arc(cr, 50, 50, 26, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 5);
        for (int i = 0; i < 4; ++i) {
            // Ticks sit a quarter turn apart, and corners turns them all by 45 degrees. For i = 0
            // the tick runs from (80, 50) to (98, 50), or from about (71, 71) to (84, 84) when
            // turned. Radii 30 to 48 make it cross the outer ring at 38.
            const double a = i * M_PI / 2 + (corners ? M_PI / 4 : 0);
            cairo_move_to(cr, 50 + 30 * std::cos(a), 50 + 30 * std::sin(a));
            cairo_line_to(cr, 50 + 48 * std::cos(a), 50 + 48 * std::sin(a));
        }
        cairo_stroke(cr);
    });
}

// Both versions share one outline and differ only in colours, so one can replace the other on
// screen without a shift.
Picture star(bool filled) {
    return drawn(40, 40, [&](cairo_t* cr) {
        starPath(cr, 20, 21, 18, 8);
        if (filled) fillVertical(cr, 3, 38, rgb(0xFFF59D), rgb(0xFFA000));
        else fillVertical(cr, 3, 38, rgb(0x555555), rgb(0x2A2A2A));
        strokeWith(cr, 2, filled ? rgb(0x8A4B00) : rgb(0x111111));
    });
}

Picture hand() {
    return drawn(80, 90, [](cairo_t* cr) {
        // A pointing hand: finger up, palm below.
        cairo_move_to(cr, 30, 8);
        // With both control points at y = 2, the curve itself peaks at y = 3.5, which leaves room
        // for the half of the 3 wide outline that falls outside the shape.
        cairo_curve_to(cr, 30, 2, 42, 2, 42, 8);
        cairo_line_to(cr, 42, 40);
        cairo_curve_to(cr, 60, 36, 66, 44, 66, 56);
        cairo_line_to(cr, 64, 70);
        cairo_curve_to(cr, 62, 82, 52, 86, 42, 86);
        cairo_line_to(cr, 32, 86);
        cairo_curve_to(cr, 22, 86, 14, 76, 12, 66);
        cairo_line_to(cr, 10, 54);
        cairo_curve_to(cr, 10, 48, 18, 46, 22, 52);
        cairo_line_to(cr, 30, 60);
        cairo_close_path(cr);
        fillVertical(cr, 0, 90, rgb(0xFFF1E0), rgb(0xF0C8A0));
        strokeWith(cr, 3, rgb(0x5A3A20));
    });
}

Picture bubble() {
    return drawn(220, 96, [](cairo_t* cr) {
        roundedRect(cr, 3, 3, 214, 70, 18);
        // Starts a separate subpath for the tail, one unit inside the bottom edge at 73 so that
        // the two fills meet. It is left open: the fill closes it by itself, while the stroke
        // draws just the two slanting sides.
        cairo_move_to(cr, 96, 72);
        cairo_line_to(cr, 110, 92);
        cairo_line_to(cr, 124, 72);
        fillVertical(cr, 0, 90, rgb(0xFFFFFF), rgb(0xE6E6E6));
        strokeWith(cr, 3, rgb(0x333333));
    });
}

Picture coin() {
    return drawn(32, 32, [](cairo_t* cr) {
        cairo_arc(cr, 16, 16, 14, 0, 2 * M_PI);
        fillVertical(cr, 2, 30, rgb(0xFFF176), rgb(0xE0A000));
        strokeWith(cr, 2, rgb(0x8A5A00));
        cairo_arc(cr, 16, 16, 9, 0, 2 * M_PI);
        strokeWith(cr, 1.5, rgb(0xB07800));
    });
}

}  // namespace

// Declared in the header so that the line sheet can use the same drawing, hence its place between
// the two unnamed namespaces. The solid core has radius 6 and is painted over the wider glow.
Picture linkPointPicture() {
    return drawn(40, 40, [](cairo_t* cr) {
        glow(cr, 20, 20, 19, rgb(0xFFFFFF));
        cairo_arc(cr, 20, 20, 6, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_fill(cr);
    });
}

namespace {

// Returns the new picture without painting on it, the same state from which drawn() starts.
Picture clear(int w, int h) { return Picture(w, h); }

Picture solid(int w, int h, Rgb c) {
    return drawn(w, h, [&](cairo_t* cr) {
        source(cr, c);
        cairo_paint(cr);
    });
}

Picture cloud() {
    return drawn(40, 30, [](cairo_t* cr) {
        for (const auto& [x, y, r] : std::vector<std::tuple<double, double, double>>{
                 {12, 18, 9}, {22, 12, 10}, {30, 18, 8}, {20, 20, 9}}) {
            // Keeps a straight line from being drawn between one circle and the next. All the
            // circles then form a single path, so one fill merges the overlaps and runs a single
            // gradient over the whole cloud.
            cairo_new_sub_path(cr);
            cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        }
        fillVertical(cr, 0, 30, rgb(0xFFFFFF), rgb(0xCFE3F5));
    });
}

Picture chainBadge(int level) {
    static const uint32_t faces[] = {0x607D8B, 0x43A047, 0x1E88E5, 0xFFB300};
    // level must be 1 to 4, since it indexes the table directly; the loop in makeUiArt() keeps to
    // that range. A fifth level needs a fifth colour.
    const Rgb c = rgb(faces[level - 1]);
    return drawn(120, 120, [&](cairo_t* cr) {
        if (level >= 3) glow(cr, 60, 60, 60, c, 0.6);
        // The inner radius grows from 32 at level 1 to 38 at level 4 while the outer stays at 52,
        // so higher levels look fuller. The glow comes before this line so that it stays behind
        // the star.
        starPath(cr, 60, 62, 52, 30 + level * 2);
        fillVertical(cr, 8, 112, mix(c, rgb(0xFFFFFF), 0.45), mix(c, rgb(0x000000), 0.3));
        strokeWith(cr, 3, rgb(0xFFF3C0));
    });
}

Picture logo(Output& out) {
    const Picture title = textPicture(out, "Tamberlune", {"DejaVuSerif-Bold.ttf", 80, 0xFFF3B0, 0xE09020, 0x3A1800, 5, 4});
    return drawn(560, 180, [&](cairo_t* cr) {
        cairo_save(cr);
        cairo_translate(cr, 280, 90);
        // Squashes the round glow into an ellipse about 270 by 86 from its centre, which fits the
        // 560x180 picture. The restore below undoes this before the title is painted, or the title
        // would be flattened too.
        cairo_scale(cr, 1, 0.32);
        glow(cr, 0, 0, 270, rgb(0xFFD060), 0.45);
        cairo_restore(cr);
        cairo_set_source_surface(cr, title.surface(), (560 - title.width()) / 2.0, (180 - title.height()) / 2.0);
        cairo_paint(cr);
    });
}

Picture rays() {
    return drawn(300, 300, [](cairo_t* cr) {
        for (int i = 0; i < 16; ++i) {
            const double a = i * M_PI / 8;
            // Starting at the centre makes cairo_arc add the first straight side, and closing the
            // path adds the second. Each of the 16 wedges spans 0.16 radians, about 9 degrees, out
            // of a step of 22.5, so gaps remain between them.
            cairo_move_to(cr, 150, 150);
            cairo_arc(cr, 150, 150, 150, a - 0.08, a + 0.08);
            cairo_close_path(cr);
        }
        cairo_pattern_t* g = cairo_pattern_create_radial(150, 150, 10, 150, 150, 150);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.95, 0.7, 0.9);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.8, 0.3, 0);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    });
}

Picture wing() {
    return drawn(160, 120, [](cairo_t* cr) {
        for (int i = 0; i < 5; ++i) {
            // Each feather starts 18 lower than the last, at y = 20, 38, 56, 74 and 92, and its
            // tip moves in by 8, from x = 10 to 42. All of them meet at the root near (150, 60).
            const double y = 20 + i * 18;
            cairo_move_to(cr, 150, 60);
            cairo_curve_to(cr, 110, y - 20, 60, y - 10, 10 + i * 8, y);
            cairo_curve_to(cr, 60, y + 10, 110, y + 6, 150, 64);
            cairo_close_path(cr);
        }
        fillVertical(cr, 0, 120, rgb(0xFFFFFF), rgb(0xFFD27A));
        strokeWith(cr, 2, rgb(0x8A6010));
    });
}

Picture banner() {
    return drawn(420, 110, [](cairo_t* cr) {
        cairo_move_to(cr, 0, 20);
        // The notch reaches 40 inwards at y = 55, halfway between the edges at 20 and 90. The
        // right end mirrors it at x = 380, giving both ends a swallowtail.
        cairo_line_to(cr, 40, 55);
        cairo_line_to(cr, 0, 90);
        cairo_line_to(cr, 420, 90);
        cairo_line_to(cr, 380, 55);
        cairo_line_to(cr, 420, 20);
        cairo_close_path(cr);
        fillVertical(cr, 20, 90, rgb(0xB71C1C), rgb(0x5A0A0A));
        strokeWith(cr, 4, rgb(0xFFD54F));
    });
}

Picture strip(int w, int h) {
    return drawn(w, h, [&](cairo_t* cr) {
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.6, 0.1, 0);
        cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 0.75, 0.2, 0.85);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.6, 0.1, 0);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_set_line_width(cr, 3);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
        // Each line rises by h over a run of h, so it slants at 45 degrees. Starting at -h fills
        // the upper left corner: with w = 640 and h = 160, x runs from -160 to 600, and the first
        // line ends exactly at (0, 0).
        for (int x = -h; x < w; x += 40) {
            cairo_move_to(cr, x, h);
            cairo_line_to(cr, x + h, 0);
        }
        cairo_stroke(cr);
    });
}

// Darkens the picture it was given and returns it, so callers can wrap it round covering(). At a
// height of 960 the black rises from 0 at the top to 0.1 at y = 432 and 0.55 at the bottom.
Picture groundShade(Picture bg) {
    cairo_t* cr = bg.draw();
    cairo_rectangle(cr, 0, 0, bg.width(), bg.height());
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, bg.height());
    cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(g, 0.45, 0, 0, 0, 0.1);
    cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0.55);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_destroy(cr);
    return bg;
}

Picture mapPoint(int kind) {
    static const uint32_t faces[] = {0xFFB300, 0x757575, 0x43A047};
    return drawn(64, 64, [&](cairo_t* cr) {
        if (kind == 1) glow(cr, 32, 32, 32, rgb(0xFFD060), 0.7);
        // kind must be 1 to 3, as it indexes the table directly. Kind 1 gets a glow, which has to
        // be painted before the orb to stay behind it; kinds 2 and 3 get a symbol on top.
        orb(cr, 32, 32, 20, rgb(faces[kind - 1]));
        if (kind == 3) {
            starPath(cr, 32, 33, 11, 5);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
            cairo_fill(cr);
        } else if (kind == 2) {
            cairo_rectangle(cr, 25, 31, 14, 11);
            cairo_set_source_rgba(cr, 0.15, 0.15, 0.15, 1);
            cairo_fill(cr);
            // Angles grow clockwise on screen because y points down, so pi to 2 pi is the upper
            // half of the circle. It stands on the top edge of the block and reuses the dark
            // colour set for it.
            cairo_arc(cr, 32, 31, 5, M_PI, 2 * M_PI);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
    });
}

Picture slot(bool empty) {
    return drawn(110, 130, [&](cairo_t* cr) {
        roundedRect(cr, 3, 3, 104, 124, 12);
        fillVertical(cr, 0, 130, empty ? rgb(0x2A2A2A) : rgb(0x3B3226), empty ? rgb(0x151515) : rgb(0x1A140C), 0.85);
        cairo_set_line_width(cr, 3);
        source(cr, empty ? rgb(0x666666) : rgb(0xE0B860));
        if (empty) {
            const double dash[] = {8, 6};
            // cairo copies the dash lengths, so the local array may go out of scope before the
            // stroke that uses them.
            cairo_set_dash(cr, dash, 2, 0);
        }
        cairo_stroke(cr);
        if (empty) {
            // Without this reset the plus sign would be drawn dashed as well. Its arms are both 34
            // long and cross at the middle of the slot, (55, 65).
            cairo_set_dash(cr, nullptr, 0, 0);
            cairo_set_line_width(cr, 6);
            cairo_move_to(cr, 55, 48);
            cairo_line_to(cr, 55, 82);
            cairo_move_to(cr, 38, 65);
            cairo_line_to(cr, 72, 65);
            source(cr, rgb(0x777777));
            cairo_stroke(cr);
        }
    });
}

Picture frameIcon(const Picture& icon, int size, Rgb rim) {
    return drawn(size, size, [&](cairo_t* cr) {
        roundedRect(cr, 2, 2, size - 4, size - 4, size / 6.0);
        fillVertical(cr, 0, size, rgb(0x3A3A44), rgb(0x15151C), 0.95);
        strokeWith(cr, 3, rim);
        // The icon area is 12 smaller than the frame and is painted at offset 6, so an 80 frame
        // holds a 68x68 icon. Trimming in fitted() makes icons with different empty margins come
        // out at a similar visible size.
        const Picture f = fitted(icon, size - 12, size - 12);
        cairo_set_source_surface(cr, f.surface(), 6, 6);
        cairo_paint(cr);
    });
}

}  // namespace

// The context lives only for the call: paint must neither keep nor destroy it, and need not
// restore state it changed. Because paint runs before this returns, the lambdas can safely capture
// locals by reference.
Picture drawn(int w, int h, const std::function<void(cairo_t*)>& paint) {
    Picture p(w, h);
    cairo_t* cr = p.draw();
    paint(cr);
    cairo_destroy(cr);
    return p;
}

void makeUiArt(Output& out) {
    // Frames the battle draws by bare name, also as loose files under ui/common/.
    Sheet common("ui/common/package/battel_common");
    auto both = [&](const std::string& name, const Picture& p) {
        common.add(name, p, false);
        out.writePicture("ui/common/" + name, p);
    };
    for (const std::string& c : kColourWords) {
        both("pre_" + c + ".png", beadIcon(c));
        both("di_" + c + ".png", shadowOf(c));
        both("bead_" + c + ".png", beadTile(c));
    }
    const std::vector<std::pair<std::string, std::string>> jobs = {
        {"cut.png", "sword-human"}, {"stab.png", "spear"}, {"strike.png", "hammer"}, {"bow.png", "bow"},
        {"magic.png", "staff-magic"}};
    for (const auto& [name, attack] : jobs) both(name, jobIcon(out, attack));
    both("fight_blood_3_1.png", bar(100, 10, rgb(0xFF6B5B), rgb(0xB71C1C)));
    both("fight_blood_3_2.png", barBack(106, 16));
    both("fight_blood_1_1.png", bar(400, 22, rgb(0x9CFF7A), rgb(0x2E9E2E)));
    both("fight_blood_1_2.png", barBack(410, 32));
    both("fight_blood_2_1.png", bar(400, 22, rgb(0xFFB0D8), rgb(0xE0407F)));
    // The skill charge fills a role head's slot of the HUD's band (64 wide).
    both("fight_power_1.png", bar(60, 10, rgb(0xFFF59D), rgb(0xFF9800)));
    both("fight_power_2.png", barBack(66, 14));
    both("battle_turn_back_1.png", drawn(44, 44, [](cairo_t* cr) {
             cairo_arc(cr, 22, 22, 19, 0, 2 * M_PI);
             fillVertical(cr, 3, 41, rgb(0x4A3A22), rgb(0x1A120A));
             strokeWith(cr, 3, rgb(0xE8C068));
         }));
    both("battle_xi.png", badge(out, 56, 34, rgb(0x8E24AA), "", 0));
    both("battle_fan.png", badge(out, 56, 34, rgb(0xEF6C00), "", 0));
    both("battle_ruo.png", badge(out, 56, 34, rgb(0xC62828), "", 0));
    both("battel_wenhao.png", drawn(34, 34, [&](cairo_t* cr) {
             cairo_arc(cr, 17, 17, 15, 0, 2 * M_PI);
             fillVertical(cr, 2, 32, rgb(0x90A4AE), rgb(0x37474F));
             cairo_new_path(cr);
             const Picture q = word(out, "?", 22, 0xFFFFFF, 0xFFFFFF, 0x000000);
             cairo_set_source_surface(cr, q.surface(), (34 - q.width()) / 2.0, (34 - q.height()) / 2.0);
             cairo_paint(cr);
         }));
    both("battle_nextbar_back.png", panel(220, 70, rgb(0x2B2B36), rgb(0x111118), 0.85, rgb(0xC9A45A)));
    both("bing.png", badge(out, 50, 26, rgb(0x546E7A), "AI", 14));
    both("text_goodfriend.png", badge(out, 86, 26, rgb(0x2E7D32), "FRIEND", 13));
    both("text_chain.png", word(out, "CHAIN", 30, 0xFFFFFF, 0xFFD54F, 0x3A2000));
    both("enemydialog.png", bubble());
    both("guid_hand.png", hand());
    both("UI_frame_back.png", panel(60, 60, rgb(0x2B2B36), rgb(0x111118), 0.88, rgb(0xC9A45A)));
    // The frame is the timed level's dark preview frame (the size of "battle_nextbar_back.png");
    // the loose file stays a clear 10 x 10 (a bead's invisible base, the miss grade's badge).
    common.add("alphaBlack.png", drawn(220, 40, [](cairo_t* cr) {
                   roundedRect(cr, 1, 1, 218, 38, 12);
                   source(cr, rgb(0x000000), 0.55);
                   cairo_fill_preserve(cr);
                   strokeWith(cr, 2, rgb(0x8A7A5A), 0.9);
               }),
               false);
    out.writePicture("ui/common/alphaBlack.png", clear(10, 10));
    // The lock on a feature's button that is shut for this battle (automatic play in a timed level).
    out.writePicture("ui/common/icon_lock.png", drawn(34, 34, [](cairo_t* cr) {
                         cairo_new_path(cr);
                         cairo_arc(cr, 17, 14, 7.5, M_PI, 2 * M_PI);
                         strokeWith(cr, 4, rgb(0xD8D8D8));
                         roundedRect(cr, 6, 13, 22, 17, 4);
                         fillVertical(cr, 13, 30, rgb(0xF2C94C), rgb(0xB07A1A));
                         roundedRect(cr, 6, 13, 22, 17, 4);
                         strokeWith(cr, 1.5, rgb(0x3A2A0A));
                         cairo_arc(cr, 17, 20, 2.5, 0, 2 * M_PI);
                         source(cr, rgb(0x3A2A0A));
                         cairo_fill(cr);
                         cairo_rectangle(cr, 16, 20, 2, 6);
                         cairo_fill(cr);
                     }));
    both("icon_goldMoney.png", coin());
    both("icon_baoxiang_1.png", fitted(out.source("data/core/images/items/chest-plain-closed.png"), 80, 80));
    both("linkPoint.png", linkPointPicture());
    common.write(out);

    Sheet begin("ui/common/package/battel_beginEff");
    begin.add("begin_light.png", rays(), false);
    begin.add("begin_wing.png", wing(), false);
    begin.add("begin_back_1.png", banner(), false);
    begin.write(out);

    // Loose pictures.
    out.writePicture("ui/common/maskBlack.png", solid(10, 10, rgb(0x000000)));
    out.writePicture("ui/common/small_loading_back.png", panel(60, 60, rgb(0x1E1E28), rgb(0x0A0A10), 0.92, rgb(0x8A8A9A)));
    out.writePicture("ui/common/yingzi.png", drawn(100, 36, [](cairo_t* cr) {
                         ellipsePath(cr, 50, 18, 48, 16);
                         cairo_translate(cr, 50, 18);
                         cairo_scale(cr, 48, 16);
                         cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
                         cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0.55);
                         cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0);
                         cairo_set_source(cr, g);
                         cairo_fill(cr);
                         cairo_pattern_destroy(g);
                     }));
    out.writePicture("ui/common/lineMain.png", drawn(100, 14, [](cairo_t* cr) {
                         cairo_rectangle(cr, 0, 3, 100, 8);
                         fillVertical(cr, 3, 11, rgb(0xFFFFFF), rgb(0xFFD54F), 0.9);
                     }));
    out.writePicture("ui/common/lineHead.png", drawn(30, 30, [](cairo_t* cr) {
                         cairo_move_to(cr, 2, 3);
                         cairo_line_to(cr, 28, 15);
                         cairo_line_to(cr, 2, 27);
                         cairo_close_path(cr);
                         fillVertical(cr, 0, 30, rgb(0xFFFFFF), rgb(0xFFD54F));
                     }));
    out.writePicture("ui/common/fight_taget_1.png", reticle(rgb(0xFF3D3D), false));
    out.writePicture("ui/common/fight_taget_2.png", reticle(rgb(0xFFC107), true));
    out.writePicture("ui/common/text_shanbi.png", word(out, "DODGE", 34, 0xE0F7FF, 0x64B5F6, 0x0A1A3A));
    out.writePicture("ui/common/text_block.png", word(out, "BLOCK", 34, 0xF5F5F5, 0x9E9E9E, 0x1A1A1A));
    out.writePicture("ui/common/text_baoji.png", word(out, "CRITICAL", 36, 0xFFF59D, 0xFF6D00, 0x3A0A00));
    out.writePicture("ui/common/font_perfect.png", word(out, "PERFECT", 64, 0xFFF9C4, 0xFFA000, 0x4A1A00));
    out.writePicture("ui/common/font_great.png", word(out, "GREAT", 60, 0xE1F5FE, 0x29B6F6, 0x01304A));
    out.writePicture("ui/common/font_good.png", word(out, "GOOD", 56, 0xF1F8E9, 0x7CB342, 0x1A3300));
    out.writePicture("ui/common/font_miss.png", word(out, "MISS", 56, 0xEEEEEE, 0x757575, 0x111111));
    for (int i = 1; i <= 4; ++i) out.writePicture("ui/common/icon_chain_" + std::to_string(i) + ".png", chainBadge(i));
    out.writePicture("ui/common/loading_yun.png", cloud());
    // As wide as the fourteen clouds of a full download (30 px apart, 40 px each).
    out.writePicture("ui/common/loading_strip_back.png", barBack(440, 30));
    // Clear at the top, night-dark at the bottom: the loading screen lays it over the start picture
    // from a third of the way down, so it must have no edge of its own.
    out.writePicture("ui/common/loading_bg.png", drawn(640, 960, [](cairo_t* cr) {
                         cairo_rectangle(cr, 0, 0, 640, 960);
                         cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 960);
                         cairo_pattern_add_color_stop_rgba(g, 0, 0x1A / 255.0, 0x23 / 255.0, 0x40 / 255.0, 0);
                         cairo_pattern_add_color_stop_rgba(g, 0.35, 0x1A / 255.0, 0x23 / 255.0, 0x40 / 255.0, 0.55);
                         cairo_pattern_add_color_stop_rgba(g, 1, 0x05 / 255.0, 0x07 / 255.0, 0x0D / 255.0, 1);
                         cairo_set_source(cr, g);
                         cairo_fill(cr);
                         cairo_pattern_destroy(g);
                     }));
    out.writePicture("ui/common/star_1.png", star(true));
    out.writePicture("ui/common/star_2.png", star(false));
    for (int i = 1; i <= 3; ++i) out.writePicture("ui/common/map_point_" + std::to_string(i) + ".png", mapPoint(i));
    out.writePicture("ui/battel/skillBg.png", strip(640, 160));

    // Buttons from Wesnoth's, stretched by their borders.
    const std::string large = "images/buttons/large-button.png", largeDown = "images/buttons/large-button-pressed.png";
    out.writePicture("ui/common/btn_1.png", button(out, large, 240, 72, false));
    out.writePicture("ui/common/btn_1_down.png", button(out, largeDown, 240, 72, true));
    out.writePicture("ui/common/btn_2.png", button(out, large, 140, 56, false));
    out.writePicture("ui/common/btn_2_down.png", button(out, largeDown, 140, 56, true));
    auto iconButton = [&](const std::string& name, const std::string& glyph) {
        for (bool down : {false, true}) {
            Picture b = button(out, down ? largeDown : large, 64, 64, down);
            const Picture g = word(out, glyph, 30, 0xFFFFFF, 0xE0E0E0, 0x000000);
            cairo_t* cr = b.draw();
            cairo_set_source_surface(cr, g.surface(), (64 - g.width()) / 2.0, (64 - g.height()) / 2.0);
            cairo_paint(cr);
            cairo_destroy(cr);
            out.writePicture("ui/common/" + name + (down ? "_down.png" : ".png"), b);
        }
    };
    iconButton("btn_close", "X");
    iconButton("btn_back", "<");

    // Panels: Wesnoth's dialog background with a rim.
    {
        const Picture bg = out.source("images/dialogs/translucent65-background.png");
        Picture p = drawn(120, 120, [&](cairo_t* cr) {
            cairo_set_source_surface(cr, bg.surface(), 0, 0);
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
            cairo_paint(cr);
        });
        // Gold rim so the panel reads on any background.
        cairo_t* cr = p.draw();
        roundedRect(cr, 2, 2, 116, 116, 10);
        strokeWith(cr, 4, rgb(0xC9A45A));
        cairo_destroy(cr);
        out.writePicture("ui/common/panel_1.png", p);
    }
    out.writePicture("ui/common/panel_2.png", panel(120, 120, rgb(0xF3E5C8), rgb(0xD8C49A), 0.95, rgb(0x7A5A2A)));
    out.writePicture("ui/common/slot_1.png", slot(false));
    out.writePicture("ui/common/slot_2.png", slot(true));

    Sheet dialog("ui/commonDialog/commonDialog");
    dialog.add("commonDialog_bg.png", panel(520, 320, rgb(0x2B2B36), rgb(0x111118), 0.95, rgb(0xC9A45A)), false);
    dialog.add("commonDialog_btn.png", button(out, large, 180, 60, false), false);
    dialog.add("commonDialog_btn_down.png", button(out, largeDown, 180, 60, true), false);
    dialog.write(out);

    // Backgrounds from Wesnoth's story landscapes, in the portrait design size.
    const std::vector<std::pair<std::string, std::string>> battles = {
        {"battle_1", "landscape-plain.jpg"},       {"battle_2", "landscape-hills-01.jpg"},
        {"battle_3", "grim-altar.jpg"},            {"battle_4", "landscape-mountains-02.jpg"},
        {"battle_5", "landscape-coast.jpg"},       {"battle_6", "landscape-castle.jpg"}};
    for (const auto& [name, file] : battles) {
        const Picture src = out.source("data/core/images/story/" + file);
        if (!src.valid()) continue;
        // The map's chapter picture, and the battle's scene (the battle draws "scene/" + the level's
        // map): twice the screen's width, since the scene scrolls 320 to the left as the waves of a
        // three-wave level come in.
        out.writePicture("ui/background/" + name + ".png", groundShade(covering(src, 640, 960, 0.4)));
        out.writePicture("scene/" + name + ".png", groundShade(covering(src, 1280, 960, 0.4)));
    }
    auto background = [&](const std::string& name, const std::string& file) {
        const Picture src = out.source(file);
        if (src.valid()) out.writePicture(name, covering(src, 640, 960, 0.5));
    };
    // The loading screen asks for a ".jpg" name; our picture loader reads the PNG inside by content.
    background("ui/background/startBg.jpg", "data/core/images/story/landscape-battlefield_nohumans.jpg");
    background("ui/background/title_bg.png", "data/core/images/story/landscape-bridge_sun.jpg");
    background("ui/background/menu_bg.png", "data/core/images/story/landscape-hills-02.jpg");
    background("ui/background/map_bg.png", "data/core/images/maps/wesnoth.png");
    out.writePicture("ui/background/ui_Tamberlune_godbg.png", drawn(640, 360, [](cairo_t* cr) {
                         cairo_rectangle(cr, 0, 0, 640, 360);
                         cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 360);
                         cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0);
                         cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0.75);
                         cairo_set_source(cr, g);
                         cairo_fill(cr);
                         cairo_pattern_destroy(g);
                     }));
    out.writePicture("ui/background/ui_tamberlune_logo.png", logo(out));

    // Drop and bag items, and skill buttons.
    const std::vector<std::string> items = {
        "data/core/images/items/potion-red.png",    "data/core/images/items/ball-blue.png",
        "data/core/images/icons/scroll_red.png",    "data/core/images/items/ring-gold.png",
        "data/core/images/items/armor.png",         "data/core/images/items/sword.png",
        "data/core/images/items/bow.png",           "data/core/images/items/staff-magic.png",
        "data/core/images/items/ankh-necklace.png", "data/core/images/items/key.png",
        "data/core/images/icons/bag.png",           "data/core/images/items/chest-plain-closed.png"};
    for (std::size_t i = 0; i < items.size(); ++i)
        out.writePicture("icon/item_" + std::to_string(i + 1) + ".png", frameIcon(out.source(items[i]), 80, rgb(0xC9A45A)));
    const std::vector<std::string> skills = {"fireball", "iceball", "lightbeam", "dark-missile",
                                             "druidstaff", "faerie-fire", "lightning", "curse"};
    for (std::size_t i = 0; i < skills.size(); ++i)
        out.writePicture("icon/skill_" + std::to_string(i + 1) + ".png",
                         frameIcon(out.source("data/core/images/attacks/" + skills[i] + ".png"), 80, rgb(0x64B5F6)));
}

}  // namespace artgen
