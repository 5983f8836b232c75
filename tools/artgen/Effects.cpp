#include "tools/artgen/Effects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "Classes/effects/FrameNames.h"
#include "tools/artgen/Draw.h"
#include "tools/artgen/Fonts.h"
#include "tools/artgen/Sheet.h"
#include "tools/artgen/UiArt.h"

namespace artgen {

namespace {

using Frames = std::vector<Picture>;

// Holds a function rather than finished frames, so that listing the names costs no loading or
// drawing; the pictures are made only when makeEffects calls make.
struct EffectSpec {
    std::string name;
    std::function<Frames(Output&)> make;
};

// Wesnoth frames "dir/stem<a>..<b>.png", optionally scaled and tinted.
Frames sourced(Output& out, const std::string& stem, int a, int b, double scale = 1, Rgb tint = {1, 1, 1},
               double whiten = 0) {
    // Both ends of the range count and the number is not zero-padded: "teleport-" with 1 and 9
    // asks for teleport-1.png up to teleport-9.png.
    Frames f;
    for (int i = a; i <= b; ++i) {
        Picture p = out.source(stem + std::to_string(i) + ".png");
        // An invalid picture leaves no gap, so later frames move up: if number 3 of 1..8 is
        // invalid, number 4 becomes frame index 2 and seven frames remain.
        if (!p.valid()) continue;
        // The defaults (scale 1, white tint, whiten 0) skip all three steps and keep the picture
        // as loaded.
        if (scale != 1) p = p.scaledBy(scale);
        if (tint.r != 1 || tint.g != 1 || tint.b != 1) p.modulate(tint.r, tint.g, tint.b, 1);
        if (whiten > 0) p.whiten(whiten);
        f.push_back(std::move(p));
    }
    return f;
}

// n frames of a w x h canvas drawn by paint(cr, t) with t going 0 .. 1.
Frames drawnFrames(int w, int h, int n, const std::function<void(cairo_t*, double)>& paint) {
    Frames f;
    for (int i = 0; i < n; ++i) {
        // t reaches both ends: six frames get 0, 0.2, 0.4, 0.6, 0.8 and 1, so a painter using
        // alpha 1 - t ends on an empty frame. A single frame gets t = 0, which avoids dividing
        // zero by zero.
        const double t = n > 1 ? double(i) / (n - 1) : 0;
        f.push_back(drawn(w, h, [&](cairo_t* cr) { paint(cr, t); }));
    }
    return f;
}

// A projectile that points up in its source, turned to point right (the way it flies at rotation 0).
Frames bullet(Output& out, const std::vector<std::string>& files, double turnDegrees, double scale = 0.7) {
    Frames f;
    for (const std::string& file : files) {
        const Picture p = out.source("data/core/images/projectiles/" + file);
        if (!p.valid()) continue;
        // The canvas side is the scaled diagonal, rounded up, so the picture fits at any angle. A
        // 60 x 80 picture at scale 0.6 has a diagonal of 100 and gets a 60 x 60 canvas.
        const int side = int(std::ceil(std::hypot(p.width(), p.height()) * scale));
        f.push_back(drawn(side, side, [&](cairo_t* cr) {
            // Cairo applies the last transform to the drawing first, so the picture, centred on
            // the origin by its negative half-size offset, is scaled, then rotated, then moved to
            // the canvas middle. Another order would swing it off centre.
            cairo_translate(cr, side / 2.0, side / 2.0);
            // With y pointing down a positive angle turns clockwise: 90 brings a picture that
            // points up round to the right, and 45 does the same for one that points up and right.
            cairo_rotate(cr, turnDegrees * M_PI / 180);
            cairo_scale(cr, scale, scale);
            cairo_set_source_surface(cr, p.surface(), -p.width() / 2.0, -p.height() / 2.0);
            cairo_paint(cr);
        }));
    }
    return f;
}

// Strokes one arc twice, a faint coloured band 2.2 times as wide and then a white core. The core
// has to come second or the band would tint it. Angles are radians, clockwise on screen from the
// right.
void slash(cairo_t* cr, double cx, double cy, double r, double a0, double a1, double width, Rgb c, double alpha) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, width * 2.2);
    source(cr, c, alpha * 0.45);
    cairo_arc(cr, cx, cy, r, a0, a1);
    cairo_stroke(cr);
    cairo_set_line_width(cr, width);
    cairo_set_source_rgba(cr, 1, 1, 1, alpha);
    cairo_arc(cr, cx, cy, r, a0, a1);
    cairo_stroke(cr);
}

// The rays run from 0.3 r to r, which leaves the middle open for a glow or ring. They are
// collected in one path and stroked once; the 0.2 radian offset keeps the first ray off the
// horizontal.
void burst(cairo_t* cr, double cx, double cy, double r, int rays, Rgb c, double alpha) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < rays; ++i) {
        const double a = i * 2 * M_PI / rays + 0.2;
        cairo_move_to(cr, cx + r * 0.3 * std::cos(a), cy + r * 0.3 * std::sin(a));
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    strokeWith(cr, 3, c, alpha);
}

// Expects an empty current path: cairo_arc first draws a line from an existing current point,
// which would show as a stray spoke.
void ring(cairo_t* cr, double cx, double cy, double r, double width, Rgb c, double alpha) {
    cairo_set_line_width(cr, width);
    source(cr, c, alpha);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_stroke(cr);
}

// Stays at 1 until `from`, then falls in a straight line to 0 at t = 1; with the default 0.5, t =
// 0.75 gives 0.5. `from` must stay below 1, as the division needs a non-zero span.
double fadeOut(double t, double from = 0.5) { return t < from ? 1 : 1 - (t - from) / (1 - from); }

const std::vector<EffectSpec>& effects() {
    static const std::string halo = "data/core/images/halo/";
    static const std::string proj = "data/core/images/projectiles/";
    static const std::vector<EffectSpec> list = {
        {"swf_eff_jiaxue", [](Output& o) { return sourced(o, halo + "elven/druid-healing", 1, 8, 0.8); }},
        {"swf_eff_bianshen", [](Output& o) { return sourced(o, halo + "teleport-", 1, 9, 0.8, {1, 0.9, 0.6}); }},
        {"swf_eff_moshenbianshen", [](Output& o) { return sourced(o, halo + "undead/dark-magic-", 1, 6, 0.9); }},
        {"swf_eff_siwang_1",
         [](Output&) {
             return drawnFrames(80, 80, 9, [](cairo_t* cr, double t) {
                 for (int i = 0; i < 6; ++i) {
                     const double a = i * M_PI / 3 + t;
                     const double r = 6 + 26 * t;
                     const double cx = 40 + r * std::cos(a) * 0.8, cy = 44 + r * std::sin(a) * 0.6 - t * 10;
                     glow(cr, cx, cy, 10 + 10 * t, rgb(0x8A8A9A), 0.8 * (1 - t));
                 }
                 glow(cr, 40, 40, 24 * (1 - t) + 4, rgb(0xFFFFFF), 1 - t);
             });
         }},
        {"swf_eff_beiji_zhanji_1",
         [](Output&) {
             return drawnFrames(60, 60, 6, [](cairo_t* cr, double t) {
                 const double len = std::min(1.0, t * 2.5);
                 for (int i = 0; i < 3; ++i) {
                     const double off = (i - 1) * 12;
                     cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                     cairo_set_line_width(cr, 5);
                     source(cr, rgb(0xFF3030), fadeOut(t));
                     cairo_move_to(cr, 14 + off, 10);
                     cairo_line_to(cr, 14 + off + 30 * len, 10 + 40 * len);
                     cairo_stroke(cr);
                     cairo_set_line_width(cr, 2);
                     cairo_set_source_rgba(cr, 1, 1, 1, fadeOut(t));
                     cairo_move_to(cr, 14 + off, 10);
                     cairo_line_to(cr, 14 + off + 30 * len, 10 + 40 * len);
                     cairo_stroke(cr);
                 }
             });
         }},
        {"swf_eff_beiji_zhiye_1",  // blade: a bright arc
         [](Output&) {
             return drawnFrames(70, 70, 6, [](cairo_t* cr, double t) {
                 slash(cr, 35, 35, 26, -2.4, -2.4 + 3.2 * std::min(1.0, t * 2), 4, rgb(0x80C8FF), fadeOut(t));
             });
         }},
        {"swf_eff_beiji_zhiye_2",  // spear: a thrust streak and a point of light
         [](Output&) {
             return drawnFrames(70, 40, 6, [](cairo_t* cr, double t) {
                 const double x = 10 + 50 * std::min(1.0, t * 2);
                 cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                 cairo_set_line_width(cr, 6);
                 source(cr, rgb(0xFFE082), 0.6 * fadeOut(t));
                 cairo_move_to(cr, 4, 20);
                 cairo_line_to(cr, x, 20);
                 cairo_stroke(cr);
                 glow(cr, x, 20, 14, rgb(0xFFD54F), fadeOut(t));
             });
         }},
        {"swf_eff_beiji_zhiye_3",  // blunt: a shock ring
         [](Output&) {
             return drawnFrames(70, 70, 6, [](cairo_t* cr, double t) {
                 ring(cr, 35, 35, 6 + 26 * t, 6 * (1 - t) + 1, rgb(0xFFB74D), 1 - t);
                 burst(cr, 35, 35, 12 + 20 * t, 8, rgb(0xFFFFFF), 1 - t);
             });
         }},
        {"swf_eff_beiji_zhiye_4",  // bow: sparks where the arrow lands
         [](Output&) {
             return drawnFrames(50, 50, 5, [](cairo_t* cr, double t) {
                 burst(cr, 25, 25, 8 + 16 * t, 6, rgb(0xFFF59D), 1 - t);
                 glow(cr, 25, 25, 8 * (1 - t) + 2, rgb(0xFFFFFF), 1 - t);
             });
         }},
        {"swf_eff_beiji_zhiye_5", [](Output& o) { return sourced(o, proj + "whitemissile-impact-", 1, 8, 0.8); }},
        {"swf_eff_hudun_huang",  // the shield, golden; the battle tints it by the shield's colour
         [](Output&) {
             return drawnFrames(64, 80, 6, [](cairo_t* cr, double t) {
                 const double pulse = 0.75 + 0.25 * std::sin(t * 2 * M_PI);
                 ellipsePath(cr, 32, 40, 28, 36);
                 cairo_pattern_t* g = cairo_pattern_create_radial(26, 32, 4, 32, 40, 36);
                 cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.9, 0.15 * pulse);
                 cairo_pattern_add_color_stop_rgba(g, 0.8, 1, 0.85, 0.3, 0.35 * pulse);
                 cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.95, 0.6, 0.9 * pulse);
                 cairo_set_source(cr, g);
                 cairo_fill(cr);
                 cairo_pattern_destroy(g);
                 for (int i = 0; i < 6; ++i) {
                     const double a = i * M_PI / 3;
                     cairo_move_to(cr, 32, 40);
                     cairo_line_to(cr, 32 + 20 * std::cos(a), 40 + 26 * std::sin(a));
                 }
                 cairo_set_line_width(cr, 1.2);
                 cairo_set_source_rgba(cr, 1, 1, 0.8, 0.5 * pulse);
                 cairo_stroke(cr);
             });
         }},
        {"swf_eff_dunsui",  // the shield breaks: shards fly out
         [](Output&) {
             return drawnFrames(90, 90, 8, [](cairo_t* cr, double t) {
                 for (int i = 0; i < 10; ++i) {
                     const double a = i * 2 * M_PI / 10 + 0.3;
                     const double r = 8 + 36 * t;
                     const double x = 45 + r * std::cos(a), y = 45 + r * std::sin(a);
                     cairo_save(cr);
                     cairo_translate(cr, x, y);
                     cairo_rotate(cr, a + t * 4);
                     cairo_move_to(cr, -6, -3);
                     cairo_line_to(cr, 7, 0);
                     cairo_line_to(cr, -4, 4);
                     cairo_close_path(cr);
                     cairo_restore(cr);
                 }
                 cairo_set_source_rgba(cr, 1, 0.95, 0.7, 1 - t * 0.8);
                 cairo_fill(cr);
                 glow(cr, 45, 45, 20 * (1 - t) + 2, rgb(0xFFFFFF), 1 - t);
             });
         }},
        {"swf_eff_bossyujing",
         [](Output& o) {
             const Picture w = textPicture(o, "WARNING", {"DejaVuSans-Bold.ttf", 44, 0xFFEEEE, 0xFF2020, 0x3A0000, 4, 3});
             return drawnFrames(320, 90, 12, [&](cairo_t* cr, double t) {
                 const double a = 0.55 + 0.45 * std::fabs(std::sin(t * 3 * M_PI));
                 cairo_rectangle(cr, 0, 18, 320, 54);
                 fillVertical(cr, 18, 72, rgb(0x7A0000), rgb(0x300000), 0.8 * a);
                 cairo_new_path(cr);
                 for (int x = -40; x < 340; x += 28) {
                     cairo_move_to(cr, x, 18);
                     cairo_line_to(cr, x + 14, 18);
                     cairo_line_to(cr, x, 72);
                     cairo_line_to(cr, x - 14, 72);
                     cairo_close_path(cr);
                 }
                 cairo_set_source_rgba(cr, 1, 0.8, 0, 0.25 * a);
                 cairo_fill(cr);
                 cairo_set_source_surface(cr, w.surface(), (320 - w.width()) / 2.0, (90 - w.height()) / 2.0);
                 cairo_paint_with_alpha(cr, a);
             });
         }},
        {"swf_eff_jinenglengque", [](Output& o) { return sourced(o, halo + "misc/leadership-flare-", 1, 13, 0.7); }},
        {"swf_eff_taoxin",  // hearts rise
         [](Output&) {
             return drawnFrames(60, 80, 8, [](cairo_t* cr, double t) {
                 for (int i = 0; i < 3; ++i) {
                     const double y = 70 - 60 * std::fmod(t + i / 3.0, 1.0);
                     heartPath(cr, 18 + i * 12, y, 7);
                     cairo_set_source_rgba(cr, 1, 0.35, 0.6, std::min(1.0, y / 40));
                     cairo_fill(cr);
                 }
             });
         }},
        {"swf_eff_zhuanzhu",  // focus: a turning ring of marks
         [](Output&) {
             return drawnFrames(70, 70, 8, [](cairo_t* cr, double t) {
                 cairo_set_line_width(cr, 3);
                 for (int i = 0; i < 4; ++i) {
                     const double a = t * M_PI / 2 + i * M_PI / 2;
                     cairo_arc(cr, 35, 35, 28, a, a + 0.9);
                     source(cr, rgb(0xFF5252), 0.95);
                     cairo_stroke(cr);
                 }
                 ring(cr, 35, 35, 18, 2, rgb(0xFFCDD2), 0.7);
             });
         }},
        {"swf_eff_xuetiao_chang",
         [](Output&) {
             return drawnFrames(210, 16, 8, [](cairo_t* cr, double t) {
                 glow(cr, 210 * t, 8, 24, rgb(0xFFFFFF), 0.9);
             });
         }},
        {"swf_eff_xuetiao_duan",
         [](Output&) { return drawnFrames(56, 10, 6, [](cairo_t* cr, double t) { glow(cr, 56 * t, 5, 10, rgb(0xFFFFFF), 0.9); }); }},
        {"swf_eff_xuetiao_chang_yujing",
         [](Output&) {
             return drawnFrames(210, 16, 8, [](cairo_t* cr, double t) {
                 roundedRect(cr, 0, 0, 210, 16, 8);
                 source(cr, rgb(0xFF1744), 0.6 * std::fabs(std::sin(t * M_PI)));
                 cairo_fill(cr);
             });
         }},
        {"swf_eff_xuetiao_duan_yujing",
         [](Output&) {
             return drawnFrames(56, 10, 8, [](cairo_t* cr, double t) {
                 roundedRect(cr, 0, 0, 56, 10, 5);
                 source(cr, rgb(0xFF1744), 0.6 * std::fabs(std::sin(t * M_PI)));
                 cairo_fill(cr);
             });
         }},
        {"swf_eff_xuetiao_baodian",
         [](Output&) {
             return drawnFrames(60, 60, 7, [](cairo_t* cr, double t) {
                 glow(cr, 30, 30, 8 + 20 * t, rgb(0xFF8A65), 1 - t);
                 burst(cr, 30, 30, 10 + 18 * t, 10, rgb(0xFFFFFF), 1 - t);
             });
         }},
        {"swf_eff_xinshouzhiyin_quan",
         [](Output&) {
             return drawnFrames(80, 80, 10, [](cairo_t* cr, double t) {
                 ring(cr, 40, 40, 12 + 24 * t, 4, rgb(0xFFEB3B), 1 - t);
                 ring(cr, 40, 40, 14, 3, rgb(0xFFFFFF), 0.8);
             });
         }},
        {"swf_eff_xinshouzhiyin_jiantou",  // points right (rotation 0), bobbing toward its target
         [](Output&) {
             return drawnFrames(60, 40, 10, [](cairo_t* cr, double t) {
                 const double x = 6 + 10 * std::fabs(std::sin(t * M_PI));
                 cairo_move_to(cr, x, 12);
                 cairo_line_to(cr, x, 28);
                 cairo_line_to(cr, x + 22, 28);
                 cairo_line_to(cr, x + 22, 36);
                 cairo_line_to(cr, x + 42, 20);
                 cairo_line_to(cr, x + 22, 4);
                 cairo_line_to(cr, x + 22, 12);
                 cairo_close_path(cr);
                 fillVertical(cr, 4, 36, rgb(0xFFF59D), rgb(0xFF9800));
                 strokeWith(cr, 2, rgb(0x5A3000));
             });
         }},
        {"swf_eff_denglujiemian_dao",  // the title sword with a glint running along it
         [](Output& o) {
             const Picture sword = o.source("data/core/images/items/sword-holy.png");
             return drawnFrames(80, 80, 12, [&](cairo_t* cr, double t) {
                 cairo_set_source_surface(cr, sword.surface(), (80 - sword.width()) / 2.0, (80 - sword.height()) / 2.0);
                 cairo_paint(cr);
                 glow(cr, 16 + 48 * t, 64 - 48 * t, 8, rgb(0xFFFFFF), std::sin(t * M_PI));
             });
         }},
        {"swf_eff_zhuye",  // drifting sparkles over the title
         [](Output&) {
             return drawnFrames(320, 480, 12, [](cairo_t* cr, double t) {
                 for (int i = 0; i < 18; ++i) {
                     const double x = std::fmod(i * 73.0 + 20 * t, 320.0);
                     const double y = std::fmod(i * 131.0 + 480 - 60 * t, 480.0);
                     const double a = 0.5 + 0.5 * std::sin(t * 2 * M_PI + i);
                     glow(cr, x, y, 3 + (i % 3), rgb(0xFFF3B0), 0.8 * a);
                 }
             });
         }},
        {"swf_eff_logo_shanguang",
         [](Output&) {
             return drawnFrames(280, 90, 10, [](cairo_t* cr, double t) {
                 const double x = -40 + 360 * t;
                 cairo_move_to(cr, x, 0);
                 cairo_line_to(cr, x + 30, 0);
                 cairo_line_to(cr, x, 90);
                 cairo_line_to(cr, x - 30, 90);
                 cairo_close_path(cr);
                 cairo_set_source_rgba(cr, 1, 1, 0.9, 0.55);
                 cairo_fill(cr);
             });
         }},
        {"swf_eff_skill_fire", [](Output& o) { return sourced(o, proj + "fireball-impact-", 1, 16, 0.8); }},
        {"swf_eff_skill_ice", [](Output& o) { return sourced(o, halo + "elven/ice-halo", 1, 9, 0.8); }},
        {"swf_eff_skill_holy", [](Output& o) { return sourced(o, halo + "holy/light-beam-", 1, 7, 0.6); }},
        {"swf_eff_skill_dark", [](Output& o) { return sourced(o, halo + "undead/black-magic-", 1, 5, 0.8); }},
        {"swf_eff_skill_heal", [](Output& o) { return sourced(o, halo + "elven/shaman-heal-halo-", 1, 7, 0.8); }},
        {"swf_eff_skill_buff", [](Output& o) { return sourced(o, halo + "holy/halo", 1, 6, 0.7); }},
        {"swf_eff_skill_debuff", [](Output& o) { return sourced(o, halo + "undead/dark-magic-", 1, 6, 0.7, {0.7, 0.5, 1}); }},
        // Bullets fly with their point to the right.
        {"swf_bullet_arrow", [](Output& o) { return bullet(o, {"missile-n.png"}, 90, 0.6); }},
        {"swf_bullet_fireball", [](Output& o) { return bullet(o, {"fireball-n-1.png", "fireball-n-2.png"}, 90, 0.6); }},
        {"swf_bullet_holy", [](Output& o) { return bullet(o, {"whitemissile-n.png"}, 90, 0.6); }},
        {"swf_bullet_leaf", [](Output& o) { return bullet(o, {"thorns-ne.png"}, 45, 0.6); }},
        {"swf_bullet_dark", [](Output& o) { return bullet(o, {"darkmissile-n.png"}, 90, 0.6); }},
        {"swf_bullet_ice",
         [](Output& o) {
             std::vector<std::string> files;
             for (int i = 1; i <= 7; ++i) files.push_back("icemissile-n-" + std::to_string(i) + ".png");
             return bullet(o, files, 90, 0.6);
         }},
        {"swf_bullet_stone", [](Output& o) { return bullet(o, {"stone.png"}, 0, 0.6); }},
    };
    return list;
}

// The chain's line piece: a beam 100 long (stretched to the link's length), flowing.
Frames linePiece(Rgb c) {
    return drawnFrames(100, 40, 6, [&](cairo_t* cr, double t) {
        cairo_rectangle(cr, 0, 6, 100, 28);
        // Runs across the beam: clear at y = 6 and 34 and strongest at 20, so the long edges have
        // no hard border.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 6, 0, 34);
        cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, 0);
        cairo_pattern_add_color_stop_rgba(g, 0.5, c.r, c.g, c.b, 0.9);
        cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_rectangle(cr, 0, 17, 100, 6);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        cairo_fill(cr);
        // The lights start at 0, 34 and 68 and wrap at 100. At t = 1 each is back where it began,
        // so the flow repeats without a jump.
        for (int i = 0; i < 3; ++i) glow(cr, std::fmod(t * 100 + i * 34, 100), 20, 9, mix(c, rgb(0xFFFFFF), 0.6), 0.9);
    });
}

// The marker on a linked bead: a turning ring.
Frames marker(Rgb c) {
    return drawnFrames(110, 110, 8, [&](cairo_t* cr, double t) {
        glow(cr, 55, 55, 52, c, 0.35);
        cairo_set_line_width(cr, 5);
        for (int i = 0; i < 3; ++i) {
            // Three arcs 120 degrees apart turn by 120 degrees in all, so the last frame matches
            // the first. Each covers 1.4 of its 2.09 radians, and the gaps make the turning
            // visible.
            const double a = t * 2 * M_PI / 3 + i * 2 * M_PI / 3;
            cairo_arc(cr, 55, 55, 44, a, a + 1.4);
            source(cr, mix(c, rgb(0xFFFFFF), 0.4));
            cairo_stroke(cr);
        }
        ring(cr, 55, 55, 36, 2, rgb(0xFFFFFF), 0.7);
    });
}

// Registers each frame once under its swf name and adds the bmd name as an alias of it, so both
// forms lead to the same picture. Numbering starts at 0 in each call, so `name` must be unique
// within the sheet.
void addBothForms(Sheet& sheet, const std::string& name, const Frames& frames) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        sheet.add(swfFrameName(name, int(i)), frames[i], false);
        sheet.alias(bmdFrameName(name, int(i)), swfFrameName(name, int(i)));
    }
}

}  // namespace

// Covers the table only; the chain sheets are not listed. It builds no frames and needs no Output.
std::vector<std::string> effectNames() {
    std::vector<std::string> names;
    for (const EffectSpec& e : effects()) names.push_back(e.name);
    return names;
}

void makeEffects(Output& out) {
    for (const EffectSpec& e : effects()) {
        const Frames frames = e.make(out);
        // A failure here is recorded and the loop moves on, so one missing source does not hold
        // back the other effects. No sheet is written for the failed one.
        if (frames.empty()) {
            out.fail("effect " + e.name + " has no frames");
            continue;
        }
        Sheet sheet("effect/" + e.name);
        for (std::size_t i = 0; i < frames.size(); ++i) sheet.add(swfFrameName(e.name, int(i)), frames[i], false);
        sheet.write(out);
    }
    Sheet lines("ui/common/package/battel_line0");
    // The same word picks the colour and ends the frame name, so "hong" gives the frames of
    // lianjiexian_hong.
    for (const char* c : {"hong", "lan", "lv", "jin", "xin", "hui"})
        addBothForms(lines, std::string("lianjiexian_") + c, linePiece(beadColour(c)));
    lines.add("linkPoint.png", linkPointPicture(), false);
    lines.write(out);
    // The markers have their own colour list, which differs from that of the beams; a colour
    // wanted for both has to be in each list.
    Sheet markers("ui/common/package/battel_line1");
    for (const char* c : {"hong", "lan", "lv", "huang", "fen"})
        addBothForms(markers, std::string("lianjiefangshi_") + c, marker(beadColour(c)));
    markers.write(out);
}

}  // namespace artgen
