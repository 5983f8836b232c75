#include "tools/artgen/Roles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "Classes/effects/FrameNames.h"
#include "engine/armature/ArmatureData.h"
#include "tools/artgen/Draw.h"
#include "tools/artgen/Sheet.h"

namespace artgen {

namespace {

namespace fs = std::filesystem;

// Picture names in the roster are relative to this folder and carry no extension; expand and
// loadRole add ".png".
const char* const kUnits = "data/core/images/units/";

// Unit picture names of one label, with the ranges expanded.
std::vector<std::string> expand(const Output& out, const std::string& pattern) {
    std::vector<std::string> names;
    const auto brace = pattern.find('{');
    // A range is expanded without looking at the disk: "woses/wose-die-fall-{1-15}" gives 15
    // names, and one that does not exist is reported when it is loaded. Both the dash and the
    // closing brace are required.
    if (brace != std::string::npos) {
        const auto dash = pattern.find('-', brace);
        const auto close = pattern.find('}', brace);
        const int a = std::stoi(pattern.substr(brace + 1, dash - brace - 1));
        const int b = std::stoi(pattern.substr(dash + 1, close - dash - 1));
        const std::string head = pattern.substr(0, brace), tail = pattern.substr(close + 1);
        for (int i = a; i <= b; ++i) names.push_back(head + std::to_string(i) + tail);
        return names;
    }
    // Counts up from 1 while the files exist and stops at the first gap, so files 1, 2 and 4 yield
    // only 1 and 2. No match gives an empty list and no error, which leaves the label to be
    // synthesised.
    if (!pattern.empty() && pattern.back() == '#') {
        const std::string head = pattern.substr(0, pattern.size() - 1);
        for (int i = 1; fs::exists(out.wesnoth(kUnits + head + std::to_string(i) + ".png")); ++i)
            names.push_back(head + std::to_string(i));
        return names;
    }
    names.push_back(pattern);
    return names;
}

// One frame of a role before scaling: a unit picture on the role's canvas, with a shift and an
// optional change (lunge, recoil, fade) applied.
struct Pose {
    // The order of the fields matters: synthesise fills a Pose by position, and other code gives
    // just the picture and leaves the rest at the defaults.
    Picture pic;
    double dx = 0, dy = 0;      // canvas pixels, y down
    double squashY = 1;         // breathing
    double alpha = 1;
    double flash = 0;           // toward white
    double lean = 0;            // degrees
};

// Opaque enough to count as the figure (Wesnoth's pictures have faint halos and soft edges).
constexpr int kFigureAlpha = 128;

Picture compose(const Pose& p, int srcW, int srcH, const FigurePlacement& at) {
    // Cairo applies the transforms to a point in the reverse of the order they are written: the
    // picture is first squashed and leaned about its pivot, then centred on the source canvas,
    // then scaled to output size with the feet on the centre.
    Picture out(at.width, at.height);
    cairo_t* cr = out.draw();
    // Source canvas pixels from here on, the feet on the output's centre.
    cairo_translate(cr, at.width / 2.0, at.height / 2.0 - at.lift);
    cairo_scale(cr, at.scale, at.scale);
    cairo_translate(cr, -at.feetX, -at.feetY);
    const double w = p.pic.width(), h = p.pic.height();
    // Feet stay on the ground: squash and lean about the bottom centre of the picture.
    cairo_translate(cr, (srcW - w) / 2 + p.dx + w / 2, (srcH - h) / 2 + p.dy + h * 0.85);
    // The pivot lies 85% of the way down the picture, at 61.2 on one 72 high. The last translate
    // steps back from it, so a pose without lean or squash lands exactly where it would without a
    // pivot.
    cairo_rotate(cr, p.lean * M_PI / 180);
    cairo_scale(cr, 1, p.squashY);
    cairo_translate(cr, -w / 2, -h * 0.85);
    // whiten changes pixels in place, so it works on a copy and the pose keeps its colours.
    Picture src = p.pic;
    if (p.flash > 0) src.whiten(p.flash);
    cairo_set_source_surface(cr, src.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, p.alpha);
    cairo_destroy(cr);
    return out;
}

// Makes a whole movement out of one picture by shifting, squashing, leaning, flashing and fading
// it. Offsets are source pixels with y down, so a negative dy lifts the figure. An unknown label
// gives an empty list. Larger moves here need more room in placeFigure, whose margins are sized
// for these.
std::vector<Pose> synthesise(const std::string& label, const Picture& base) {
    std::vector<Pose> poses;
    auto pose = [&](double dx, double dy, double sq = 1, double a = 1, double fl = 0, double lean = 0) {
        poses.push_back({base, dx, dy, sq, a, fl, lean});
    };
    if (label == "standby") {
        for (double s : {1.0, 0.99, 0.98, 0.975, 0.98, 0.99}) pose(0, 0, s);
    } else if (label == "run") {
        for (double y : {0.0, -2.0, -4.0, -2.0, 0.0, -1.0}) pose(1, y, 1, 1, 0, 4);
    } else if (label == "attack" || label == "spattack") {
        // The special attack reaches 8 * 1.6 = 12.8 pixels at its peak, the widest shift here,
        // which fits the 14 pixels placeFigure leaves at the sides.
        const double k = label == "spattack" ? 1.6 : 1.0;
        pose(-2 * k, 0, 1, 1, 0, -4);
        pose(4 * k, -1, 1, 1, 0, 6);
        pose(8 * k, -1, 1, 1, label == "spattack" ? 0.35 : 0.0, 10);
        pose(5 * k, 0, 1, 1, 0, 5);
        pose(0, 0);
    } else if (label == "hit") {
        pose(-5, 0, 1, 1, 0.55, -6);
        pose(-3, 0, 1, 1, 0.2, -3);
        pose(-1, 0);
    } else if (label == "die") {
        // The last step, i = 5, is shifted 5 back and 10 down, squashed to 0.75, leaned by 30
        // degrees and faded to about 0.17. Only the first step flashes.
        for (int i = 0; i < 6; ++i) pose(-i, i * 2.0, 1 - i * 0.05, 1 - i / 6.0, i == 0 ? 0.5 : 0, -i * 6.0);
    }
    return poses;
}

// A role's label sequence is the swf sequence "<role>_<label>".
std::string frameName(const std::string& role, const std::string& label, int i) {
    return swfFrameName(role + "_" + label, i);
}

// Frames go into the sheets in this order, and only for these labels. A new label in the roster
// has to be added here too, or its pictures are loaded and never drawn.
const std::vector<std::string> kLabels = {"standby", "run", "attack", "spattack", "hit", "die"};

struct Loaded {
    std::map<std::string, std::vector<Pose>> labels;
    Picture base;
    int canvasW = 0, canvasH = 0;  // the source canvas every picture is centred on
};

// Reads a role's pictures and recolours them; every label gets at least one pose.
Loaded loadRole(Output& out, const RoleSpec& r, const std::map<uint32_t, uint32_t>& tcMap) {
    Loaded l;
    // An unreadable picture is already recorded as an error by Output::source and comes back
    // empty, so callers only need to skip it.
    auto read = [&](const std::string& name) {
        Picture p = out.source(kUnits + name + ".png");
        if (p.valid()) p.recolour(tcMap);
        return p;
    };
    l.base = read(r.base);
    // The canvas starts at the base's size and grows to the widest and the tallest picture read,
    // each side on its own: 72 x 72 and 100 x 60 make 100 x 72. compose centres smaller pictures
    // on it.
    l.canvasW = l.base.width();
    l.canvasH = l.base.height();
    for (const LabelSource& src : r.labels) {
        std::vector<Pose>& poses = l.labels[src.label];
        for (const std::string& pattern : src.frames) {
            for (const std::string& name : expand(out, pattern)) {
                Picture p = read(name);
                if (!p.valid()) continue;
                l.canvasW = std::max(l.canvasW, p.width());
                l.canvasH = std::max(l.canvasH, p.height());
                poses.push_back({p});
            }
        }
    }
    // Nothing can be synthesised without a base; makeRoles tests for the same thing and drops the
    // role.
    if (!l.base.valid()) return l;
    for (const std::string& label : kLabels) {
        if (l.labels[label].empty()) l.labels[label] = synthesise(label, l.base);
    }
    // A special attack drawn from the normal one gets a bright flash at its middle frame.
    const auto sp = std::find_if(r.labels.begin(), r.labels.end(), [](const LabelSource& s) { return s.label == "spattack"; });
    // The test looks at the roster because the loop above has already filled the label with
    // synthesised poses, which are replaced here by a copy of the attack. With five poses, index 5
    // / 2 = 2 gets the flash. A roster entry for the label keeps its own poses.
    if (sp == r.labels.end()) {
        std::vector<Pose> poses = l.labels["attack"];
        if (!poses.empty()) poses[poses.size() / 2].flash = 0.45;
        l.labels["spattack"] = poses;
    }
    // Hits recoil even when the source has a single defending picture.
    if (l.labels["hit"].size() == 1) {
        // One picture becomes three poses: pushed back 4 with a flash, pushed back 2, then at
        // rest.
        Pose p = l.labels["hit"][0];
        l.labels["hit"] = {p, p, p};
        l.labels["hit"][0].dx = -4;
        l.labels["hit"][0].flash = 0.3;
        l.labels["hit"][1].dx = -2;
    }
    // Standing or running on one picture looks dead: breathe, bob.
    for (const char* label : {"standby", "run"}) {
        // Labels with two or more pictures already move and are left alone.
        if (l.labels[label].size() != 1) continue;
        const Picture p = l.labels[label][0].pic;
        l.labels[label] = synthesise(label, p);
    }
    // Short actions end back at rest, so each reads as a motion.
    for (const char* label : {"attack", "spattack", "hit"}) {
        // An attack with a single picture becomes that picture followed by the base twice; lists
        // of three or more are not touched.
        std::vector<Pose>& poses = l.labels[label];
        while (poses.size() < 3) poses.push_back({l.base});
    }
    // A monster without dying frames sinks and fades.
    if (l.labels["die"].size() < 3) l.labels["die"] = synthesise("die", l.base);
    // From here on each label in kLabels holds at least one pose. makeMageArmature depends on this
    // when it takes the first entry of a label.
    return l;
}

// A thin rim of one colour around a figure.
Picture withRim(const Picture& p, Rgb c, double width) {
    Picture out(p.width(), p.height());
    cairo_t* cr = out.draw();
    // Stamps the figure's silhouette in eight directions, 45 degrees apart and width pixels out,
    // then draws the figure over them. The output is no larger than the input, so a rim that
    // passes the canvas edge is cut off.
    for (int k = 0; k < 8; ++k) {
        const double a = k * M_PI / 4;
        cairo_set_source_rgba(cr, c.r, c.g, c.b, 0.85);
        cairo_mask_surface(cr, p.surface(), width * std::cos(a), width * std::sin(a));
    }
    cairo_set_source_surface(cr, p.surface(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return out;
}

// A hero's colour is its bead's, which changes from bead to bead: the battle draws the rim in the
// bead's colour behind the figure. The art keeps a thin dark edge of 1.5 pixels (twice that on the
// armature's doubled frames) that parts the figure from that rim.
Picture roleFrame(const RoleSpec& r, const Loaded& l, const Pose& p, const FigurePlacement& at, double factor) {
    Picture frame = compose(p, l.canvasW, l.canvasH, at);
    return r.hero ? withRim(frame, rgb(0x101014), 1.5 * factor) : frame;
}

// Measured on the first standing frame, the one the battle shows a role at rest with, as it comes
// out (a hero's rim and the smoothing included): its lowest opaque row ends on the origin.
FigurePlacement placementOf(const RoleSpec& r, const Loaded& l, double factor = 1) {
    // Works in two passes. The first placement serves to draw the standing pose and measure where
    // its lowest row really ends; the distance below the canvas centre then becomes the lift of
    // the second. If the canvas is 284 high and the figure ends at 145, the lift is 145 - 142 = 3
    // and compose draws everything 3 higher.
    const auto standby = l.labels.find("standby");
    const Pose standing = standby != l.labels.end() && !standby->second.empty() ? standby->second.front() : Pose{l.base};
    FigurePlacement at = placeFigure(standing.pic, l.canvasW, l.canvasH, r.size * factor);
    // opaqueBounds wants alpha strictly above its threshold, so the - 1 lets alpha 128 itself
    // count as figure.
    const Box drawn = roleFrame(r, l, standing, at, factor).opaqueBounds(kFigureAlpha - 1);
    // Nothing opaque was drawn, so there is nothing to measure and the first placement stands.
    if (drawn.empty()) return at;
    return placeFigure(standing.pic, l.canvasW, l.canvasH, r.size * factor, drawn.y + drawn.h - at.height / 2.0);
}

void addRoleFrames(Sheet& sheet, const RoleSpec& r, const Loaded& l) {
    const FigurePlacement at = placementOf(r, l);
    for (const std::string& label : kLabels) {
        const auto it = l.labels.find(label);
        if (it == l.labels.end()) continue;
        // Numbering starts again at 0 for each label.
        int i = 0;
        for (const Pose& p : it->second) sheet.add(frameName(r.name, label, i++), roleFrame(r, l, p, at, 1));
    }
}

Picture headOf(const Picture& base) {
    // The upper part of the figure, square, 96 pixels.
    const Box b = base.opaqueBounds(40);
    if (b.empty()) return Picture(96, 96);
    // A figure 40 wide and 70 high gives min(40, 43) = 40, a square as wide as the figure; a wider
    // one is limited by 62% of its height. The square starts at the figure's top and is centred
    // across it.
    const int side = std::max(8, std::min(b.w, int(b.h * 0.62)));
    Box crop{b.x + (b.w - side) / 2, b.y, side, side};
    return base.cropped(crop).scaled(96, 96);
}

// The one armature role: the mage, built from bones so its staff glow and robe move apart from
// the body, with the unit's own pictures as displays.
void makeMageArmature(Output& out, const RoleSpec& r, const Loaded& l) {
    const std::string sheetBase = "armature/" + r.name;
    Sheet sheet(sheetBase);
    // The battle shows an armature hero at half its size, so it is drawn at twice a frame role's.
    constexpr double kFactor = 2;
    const FigurePlacement at = placementOf(r, l, kFactor);
    // labelDisplays holds, for each label, positions in bodyFrames. The body bone must get its
    // displays in this same order, because the keys below refer to them by index.
    std::vector<std::string> bodyFrames;
    std::map<std::string, std::vector<int>> labelDisplays;
    for (const std::string& label : kLabels) {
        const auto it = l.labels.find(label);
        if (it == l.labels.end()) continue;
        int i = 0;
        for (const Pose& p : it->second) {
            Pose still = p;  // bones do the moving
            // Shift, lean, squash and fade are left to the keys of the body bone and would count
            // twice if drawn in as well. The flash stays, since no key sets one.
            still.dx = still.dy = still.lean = 0;
            still.squashY = 1;
            still.alpha = 1;
            const std::string name = r.name + "_arm_" + label + "_" + std::to_string(i++) + ".png";
            sheet.add(name, roleFrame(r, l, still, at, kFactor));
            labelDisplays[label].push_back(int(bodyFrames.size()));
            bodyFrames.push_back(name);
        }
    }
    // Glow and shadow pictures drawn here.
    {
        // The square is 128 pixels with its centre at 64, and the gradient reaches zero alpha at
        // radius 60, so the glow fades out before the picture's edge.
        const int side = int(64 * kFactor);
        const double c = side / 2.0;
        Picture glow(side, side);
        cairo_t* cr = glow.draw();
        cairo_pattern_t* g = cairo_pattern_create_radial(c, c, 2 * kFactor, c, c, 30 * kFactor);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.95, 0.7, 1);
        cairo_pattern_add_color_stop_rgba(g, 0.35, 1, 0.55, 0.15, 0.8);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.2, 0, 0);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
        cairo_destroy(cr);
        sheet.add(r.name + "_arm_glow.png", glow, false);
        Picture shadow(int(90 * kFactor), int(24 * kFactor));
        cr = shadow.draw();
        cairo_translate(cr, 45 * kFactor, 12 * kFactor);
        // A unit circle stretched to half-axes of 86 and 20 in a picture of 180 x 48, which leaves
        // 4 pixels clear on each side.
        cairo_scale(cr, 43 * kFactor, 10 * kFactor);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        cairo_fill(cr);
        cairo_destroy(cr);
        sheet.add(r.name + "_arm_shadow.png", shadow, false);
    }
    sheet.write(out);

    lune::ArmatureFile file;
    file.sheets = {r.name + ".plist"};
    lune::ArmatureData& a = file.armatures.emplace_back();
    a.name = r.name;
    a.frameRate = 30;
    // Each bone is completed before the next addBone, so no bone reference is used after a later
    // add.
    lune::BoneData& shadow = a.addBone("shadow");
    shadow.addDisplay(r.name + "_arm_shadow.png");
    shadow.position = lune::Point(0, 0);  // under the feet, on the origin
    shadow.z = -1;
    lune::BoneData& body = a.addBone("body");
    for (const std::string& f : bodyFrames) body.addDisplay(f);
    body.z = 0;
    lune::BoneData& glow = a.addBone("glow", "body");
    glow.addDisplay(r.name + "_arm_glow.png");
    // At the staff's head, a fifth of the source canvas right of and above its centre (y up from
    // the feet).
    const lune::Point staff(float((l.canvasW * 0.7 - at.feetX) * at.scale),
                            float((at.feetY - l.canvasH * 0.3) * at.scale + at.lift));
    // On a 72-pixel canvas the x offset is 50.4 - 36 = 14.4 source pixels, times the scale. Source
    // rows grow downward and bone positions upward, so y is the feet minus the staff, and the lift
    // is added because compose moves the figure up by it.
    glow.position = staff;
    glow.z = 1;
    glow.opacity = 0;

    auto firstOf = [&](const std::string& label) { return labelDisplays[label].front(); };
    // An index past the end gives the label's last display, so the movements may ask for display 1
    // even when there is only one.
    auto frameOf = [&](const std::string& label, int k) {
        const std::vector<int>& v = labelDisplays[label];
        return v[std::min<std::size_t>(std::size_t(k), v.size() - 1)];
    };
    auto keyBody = [](lune::MovementData& m, int frame, int display, float x, float y, float rot, float sy = 1,
                      uint8_t opacity = 255) {
        lune::BoneKeyFrame& k = m.addKey("body", frame);
        k.display = display;
        // Callers pass offsets at the size of ordinary role frames, and the factor brings them to
        // the doubled pictures: a lunge of 8 becomes 16.
        k.position = lune::Point(x * float(kFactor), y * float(kFactor));  // offsets in frame-role pixels
        k.rotation = rot;
        k.scaleY = sy;
        k.opacity = opacity;
    };
    auto keyGlow = [&](lune::MovementData& m, int frame, uint8_t opacity, float scale, float rot = 0) {
        lune::BoneKeyFrame& k = m.addKey("glow", frame);
        k.opacity = opacity;
        k.scaleX = k.scaleY = scale;
        k.rotation = rot;
        // Each glow key carries the same position, so only opacity, size and rotation change over
        // a movement.
        k.position = staff;
    };
    {
        lune::MovementData& m = a.addMovement("standby", 60, true);
        const int n = int(labelDisplays["standby"].size());
        for (int i = 0; i < n; ++i) {
            // Spreads the pictures evenly over the 60 frames: six of them get keys at 0, 10, 20,
            // 30, 40 and 50. Tweening is off because each key is a switch to another picture, not
            // a move.
            lune::BoneKeyFrame& k = m.addKey("body", i * 60 / n);
            k.display = frameOf("standby", i);
            k.tween = false;
        }
        keyGlow(m, 0, 60, 0.5f);
        keyGlow(m, 30, 140, 0.7f, 180);
        // Same opacity and size as at frame 0, after one full turn, so the loop closes without a
        // jump.
        keyGlow(m, 59, 60, 0.5f, 360);
    }
    {
        lune::MovementData& m = a.addMovement("run", 16, true);
        // Keys at 0, 4, 8 and 12 alternate between the ground and 5 pixels up, on the standing
        // picture leaned by 4 degrees. The key at 15 is back on the ground to meet frame 0 when
        // the movement repeats.
        for (int i = 0; i < 4; ++i) keyBody(m, i * 4, firstOf("standby"), 2, i % 2 ? 5.f : 0.f, 4);
        keyBody(m, 15, firstOf("standby"), 2, 0, 4);
        keyGlow(m, 0, 0, 0.4f);
    }
    {
        lune::MovementData& m = a.addMovement("attack", 30, false);
        keyBody(m, 0, frameOf("attack", 0), 0, 0, 0);
        keyBody(m, 10, frameOf("attack", 0), -4, 0, -4);
        keyBody(m, 18, frameOf("attack", 1), 8, 2, 6);
        keyBody(m, 29, firstOf("standby"), 0, 0, 0);
        keyGlow(m, 0, 0, 0.3f);
        keyGlow(m, 12, 220, 0.9f, 90);
        keyGlow(m, 18, 255, 1.3f, 180);
        keyGlow(m, 29, 0, 0.4f, 270);
        // Frame 18 is also where the body lunges furthest and the glow is largest and brightest.
        // Anyone changing the timing has to move the event and both keys together.
        m.addEvent(18, "hit", "glow");
    }
    {
        lune::MovementData& m = a.addMovement("spattack", 40, false);
        keyBody(m, 0, frameOf("spattack", 0), 0, 0, 0);
        // Draws back further than the normal attack and stretches slightly, then lunges 10 at
        // frame 24, where the glow peak and the event fall as well.
        keyBody(m, 14, frameOf("spattack", 0), -6, 4, -6, 1.04f);
        keyBody(m, 24, frameOf("spattack", 1), 10, 6, 8, 1.04f);
        keyBody(m, 39, firstOf("standby"), 0, 0, 0);
        keyGlow(m, 0, 0, 0.3f);
        keyGlow(m, 14, 230, 1.1f, 180);
        keyGlow(m, 24, 255, 1.7f, 360);
        keyGlow(m, 39, 0, 0.5f, 540);
        m.addEvent(24, "hit", "glow");
    }
    {
        lune::MovementData& m = a.addMovement("hit", 12, false);
        // Starts at the full push of 8 with no build-up and eases back to rest by the last frame.
        keyBody(m, 0, frameOf("hit", 0), -8, 0, -8);
        keyBody(m, 6, frameOf("hit", 0), -4, 0, -4);
        keyBody(m, 11, firstOf("standby"), 0, 0, 0);
        keyGlow(m, 0, 0, 0.3f);
    }
    {
        lune::MovementData& m = a.addMovement("die", 30, false);
        const int n = int(labelDisplays["die"].size());
        for (int i = 0; i < n; ++i) {
            // The first picture falls on frame 0 and the last on 29: six give 0, 5, 11, 17, 23 and
            // 29. The max keeps a single picture from dividing by zero. Opacity drops over the
            // same steps from 255 to 55.
            lune::BoneKeyFrame& k = m.addKey("body", i * 29 / std::max(1, n - 1));
            k.display = frameOf("die", i);
            k.opacity = uint8_t(255 - 200 * i / std::max(1, n - 1));
            k.tween = false;
        }
        keyGlow(m, 0, 0, 0.3f);
    }
    std::string error;
    // A file that does not validate is reported and not written. The sheet has gone out by then,
    // so only the skeleton is missing.
    if (!lune::validateArmatureFile(file, &error)) {
        out.fail("armature " + r.name + ": " + error);
        return;
    }
    out.writeText("armature/" + r.name + ".ExportJson", lune::writeArmatureJson(file));
}

}  // namespace

// Scales the figure so that the longer side of its opaque box becomes size, and sets the feet at
// the middle of the source canvas and the bottom of that box. A figure 40 x 60 starting at row 6
// of a 72 x 72 picture, with size 118, gets scale 1.967, feet at (36, 66) and, with no lift, a
// canvas of 198 x 284.
FigurePlacement placeFigure(const Picture& base, int srcW, int srcH, double size, double lift) {
    FigurePlacement at;
    at.lift = lift;
    Box fig = base.opaqueBounds(kFigureAlpha);
    // With no pixel opaque enough, the whole picture counts as the figure, at least 1 x 1, so the
    // division below never meets zero.
    if (fig.empty()) fig = {0, 0, std::max(1, base.width()), std::max(1, base.height())};
    at.scale = size / std::max(fig.w, fig.h);
    at.feetX = srcW / 2.0;
    at.feetY = (srcH - base.height()) / 2.0 + fig.y + fig.h;
    // Room for every picture of the canvas around the feet, and for the synthesised moves: a
    // lunge of some 13 source pixels, a bob of 4 up, a sinking death of 10 down.
    const double half = std::max(at.feetX, srcW - at.feetX) + 14;
    const double up = at.feetY + 6, down = srcH - at.feetY + 12;
    // Both sides are twice a whole number, so the centre where the feet stand falls between
    // pixels. The height uses the larger of the room above and below, since the feet must stay in
    // the middle.
    at.width = 2 * int(std::ceil(half * at.scale));
    at.height = 2 * int(std::ceil(std::max(up, down) * at.scale + std::fabs(lift)));
    return at;
}

// Draws one picture with a placement worked out elsewhere, without rim, lean or fade. The offsets
// are source pixels, y down, and are scaled with the picture.
Picture placedFigure(const Picture& pic, int srcW, int srcH, const FigurePlacement& at, double dx, double dy) {
    Pose p{pic};
    p.dx = dx;
    p.dy = dy;
    return compose(p, srcW, srcH, at);
}

// Yellow beads take the range called "gold"; the other three share their name with it. A colour
// whose range is not loaded falls through to the pink one as well, so a range is always returned.
ColourRange beadColourRange(const TeamColours& tc, const std::string& colour) {
    if (colour == "red" && tc.has("red")) return tc.range("red");
    if (colour == "blue" && tc.has("blue")) return tc.range("blue");
    if (colour == "green" && tc.has("green")) return tc.range("green");
    if (colour == "yellow" && tc.has("gold")) return tc.range("gold");
    // Healing beads are pink ("fen"); Wesnoth has no pink range, so it is ours.
    return {0xFF5CA8, 0xFFE6F2, 0x3D0020};
}

const std::vector<RoleSpec>& roster() {
    static const std::vector<RoleSpec> heroes = {
        {"swordsman", "red", "human-loyalists/swordsman", 118,
         {{"standby", {"human-loyalists/swordsman-idle-#"}},
          {"attack", {"human-loyalists/swordsman-attack-#", "human-loyalists/swordsman"}},
          {"hit", {"human-loyalists/swordsman-defend"}}},
         "humans/swordsman.png"},
        {"elvfighter", "green", "elves-wood/fighter", 118,
         {{"standby", {"elves-wood/fighter-idle-#"}},
          {"attack", {"elves-wood/fighter-melee-{1-2}", "elves-wood/fighter"}},
          {"spattack", {"elves-wood/fighter-bow-attack#"}},
          {"hit", {"elves-wood/fighter-defend"}}},
         "elves/fighter.png"},
        {"spearman", "blue", "human-loyalists/spearman", 118,
         {{"standby", {"human-loyalists/spearman-stand-s-#"}},
          {"attack", {"human-loyalists/spearman-attack-se-#"}},
          {"spattack", {"human-loyalists/spearman-attack-ranged", "human-loyalists/spearman-attack-ranged2"}},
          {"hit", {"human-loyalists/spearman-defend", "human-loyalists/spearman-defend-2"}},
          {"die", {"human-loyalists/spearman-death#"}}},
         "humans/spearman.png"},
        {"pikeman", "yellow", "human-loyalists/pikeman", 118,
         {{"standby", {"human-loyalists/pikeman-idle-#"}},
          {"attack", {"human-loyalists/pikeman", "human-loyalists/pikeman-attack-se", "human-loyalists/pikeman-attack-se",
                      "human-loyalists/pikeman"}},
          {"hit", {"human-loyalists/pikeman-defend"}},
          {"die", {"human-loyalists/pikeman-die-#"}}},
         "humans/pikeman.png"},
        {"dwarfighter", "yellow", "dwarves/fighter", 110,
         {{"standby", {"dwarves/fighter-se-bob#"}},
          {"run", {"dwarves/fighter-se-run#"}},
          {"attack", {"dwarves/fighter-se-hammer#"}},
          {"spattack", {"dwarves/fighter-se-axe#"}},
          {"hit", {"dwarves/fighter-se-hammer-defend1", "dwarves/fighter-se-hammer-defend2"}}},
         "dwarves/fighter.png"},
        {"wose", "green", "woses/wose", 124,
         {{"standby", {"woses/wose-idle-#"}},
          {"attack", {"woses/wose-attack-#", "woses/wose"}},
          {"hit", {"woses/wose-defend"}},
          {"die", {"woses/wose-die-fall-{1-15}"}}},
         "woses/wose.png"},
        {"bowman", "red", "human-loyalists/bowman", 118,
         {{"standby", {"human-loyalists/bowman"}},
          {"attack", {"human-loyalists/bowman-bow", "human-loyalists/bowman-bow-attack-#"}},
          {"spattack", {"human-loyalists/bowman-melee-attack-#"}},
          {"hit", {"human-loyalists/bowman-bow-defend"}}},
         "humans/bowman.png"},
        {"elvarcher", "blue", "elves-wood/archer", 118,
         {{"standby", {"elves-wood/archer-idle-#"}},
          {"attack", {"elves-wood/archer-bow", "elves-wood/archer-bow-attack#"}},
          {"spattack", {"elves-wood/archer-sword-#"}},
          {"hit", {"elves-wood/archer-bow-defend"}},
          {"die", {"elves-wood/archer-die#"}}},
         "elves/archer.png"},
        {"mage", "red", "human-magi/mage", 118,
         {{"standby", {"human-magi/mage-idle-#"}},
          {"attack", {"human-magi/mage-attack-magic#"}},
          {"spattack", {"human-magi/mage-attack-staff#"}},
          {"hit", {"human-magi/mage-defend"}},
          {"die", {"human-magi/mage-die-#"}}},
         "humans/mage.png"},
        {"whitemage", "heal", "human-magi/white-mage", 118,
         {{"standby", {"human-magi/white-mage-idle-#"}},
          {"attack", {"human-magi/white-mage-magic-#"}},
          {"spattack", {"human-magi/white-mage-melee-#"}},
          {"hit", {"human-magi/white-mage-defend"}},
          {"die", {"human-magi/white-mage-die-#"}}},
         "humans/mage-white.png"},
        {"elvshaman", "heal", "elves-wood/shaman", 118,
         {{"standby", {"elves-wood/shaman-idle-#"}},
          {"attack", {"elves-wood/shaman-heal#"}},
          {"spattack", {"elves-wood/shaman-attack", "elves-wood/shaman-attack2"}},
          {"hit", {"elves-wood/shaman-defend"}}},
         "elves/shaman.png"},
        {"loading_yadianna", "heal", "human-magi/white-mage", 118,
         {{"standby", {"human-magi/white-mage-idle-#"}}}, "", "role/loading"},
        // The small runner on the loading screen's strip.
        {"loading", "yellow", "dwarves/fighter", 60, {{"run", {"dwarves/fighter-se-run#"}}}, "", "role/loading_run"},
    };
    static const std::vector<RoleSpec> monsters = {
        {"wolf", "red", "monsters/wolf", 124,
         {{"run", {"monsters/wolf-moving"}},
          {"attack", {"monsters/wolf", "monsters/wolf-attack", "monsters/wolf-attack", "monsters/wolf"}},
          {"hit", {"monsters/wolf-defend-1", "monsters/wolf-defend-2"}}},
         ""},
        {"bat", "blue", "undead/bat-se-1", 112,
         {{"standby", {"undead/bat-se-#"}}, {"run", {"undead/bat-se-#"}}}, "monsters/bat.png"},
        {"spider", "green", "monsters/spider", 124,
         {{"attack", {"monsters/spider-melee-#"}}, {"spattack", {"monsters/spider-ranged-#"}}},
         "monsters/giant-spider.png"},
        {"scorpion", "yellow", "monsters/scorpion/scorpion", 120,
         {{"attack", {"monsters/scorpion/scorpion-pincer-#"}},
          {"spattack", {"monsters/scorpion/scorpion-stinger-#"}},
          {"hit", {"monsters/scorpion/scorpion-defend#"}}},
         "monsters/scorpion.png"},
        {"skeleton", "blue", "undead-skeletal/skeleton/skeleton", 122,
         {{"standby", {"undead-skeletal/skeleton/skeleton-idle-#"}},
          {"run", {"undead-skeletal/skeleton/skeleton-se-run#"}},
          {"attack", {"undead-skeletal/skeleton/skeleton-se-melee#"}},
          {"hit", {"undead-skeletal/skeleton/skeleton-se-defend#"}},
          {"die", {"undead-skeletal/skeleton/skeleton-dying-#"}}},
         ""},
        {"grunt", "red", "orcs/grunt", 122,
         {{"standby", {"orcs/grunt-stand-se-#"}},
          {"attack", {"orcs/grunt-attack-#"}},
          {"hit", {"orcs/grunt-defend-#"}},
          {"die", {"orcs/grunt-die-#"}}},
         "orcs/grunt.png"},
        {"goblin", "green", "goblins/spearman", 114,
         {{"standby", {"goblins/spearman-idle-#"}},
          {"run", {"goblins/spearman-se-run#"}},
          {"attack", {"goblins/spearman-attack-se#"}},
          {"hit", {"goblins/spearman-defend"}},
          {"die", {"goblins/spearman-die-#"}}},
         "goblins/spearman.png"},
        {"troll", "yellow", "trolls/whelp", 124,
         {{"standby", {"trolls/whelp-idle-#"}},
          {"attack", {"trolls/whelp-attack-#"}},
          {"hit", {"trolls/whelp-defend", "trolls/whelp-defend-2"}}},
         "trolls/whelp.png"},
        {"ghost", "blue", "undead/ghost-s-1", 118,
         {{"standby", {"undead/ghost-s-#"}}, {"attack", {"undead/ghost-s-attack-#"}}}, ""},
        {"skelarcher", "green", "undead-skeletal/archer/archer", 122,
         {{"standby", {"undead-skeletal/archer/archer-idle-#"}},
          {"attack", {"undead-skeletal/archer/archer-bow", "undead-skeletal/archer/archer-bow-attack-#"}},
          {"spattack", {"undead-skeletal/archer/archer-attack"}},
          {"hit", {"undead-skeletal/archer/archer-bow-defend"}},
          {"die", {"undead-skeletal/archer/archer-die-#"}}},
         ""},
        {"ogre", "red", "ogres/ogre", 200,
         {{"standby", {"ogres/ogre-idle-#", "ogres/ogre"}},
          {"attack", {"ogres/ogre-attack#"}},
          {"hit", {"ogres/ogre-defend"}}},
         "monsters/ogre.png"},
        {"gryphon", "yellow", "monsters/gryphon", 210,
         {{"standby", {"monsters/gryphon-flying-#"}}, {"run", {"monsters/gryphon-flying-#"}}}, "monsters/gryphon.png"},
        {"yeti", "blue", "monsters/yeti", 260,
         {{"attack", {"monsters/yeti-attack#"}},
          {"hit", {"monsters/yeti-defend"}},
          {"die", {"monsters/yeti-die#"}}},
         "monsters/yeti.png"},
        {"firedragon", "red", "monsters/fire-dragon", 250, {}, "monsters/fire-dragon.png"},
    };
    static const std::vector<RoleSpec> all = [] {
        std::vector<RoleSpec> v = heroes;
        for (RoleSpec& r : v) r.hero = true;
        v.insert(v.end(), monsters.begin(), monsters.end());
        return v;
    }();
    return all;
}

void makeRoles(Output& out, const TeamColours& tc) {
    Sheet heads("head/heads");
    for (const RoleSpec& r : roster()) {
        const auto tcMap = tc.mapFor(beadColourRange(tc, r.colour));
        const Loaded l = loadRole(out, r, tcMap);
        if (!l.base.valid()) continue;
        if (r.name == "mage") {
            makeMageArmature(out, r, l);
        } else {
            Sheet sheet(r.sheet.empty() ? "role/" + r.name : r.sheet);
            addRoleFrames(sheet, r, l);
            sheet.write(out);
        }
        // The loading screen's figures have no head.
        if (r.name.find('_') != std::string::npos || r.name == "loading") continue;
        const Picture head = headOf(l.base);
        out.writePicture("head/" + r.name + ".png", head);
        heads.add("head_" + r.name + ".png", head, false);
        if (!r.portrait.empty()) {
            Picture p = out.source("data/core/images/portraits/" + r.portrait);
            if (p.valid()) {
                p.recolour(tcMap);
                out.writePicture("portrait/" + r.name + ".png", p.scaledBy(300.0 / std::max(1, p.width())));
            }
        }
    }
    heads.write(out);
}

}  // namespace artgen
