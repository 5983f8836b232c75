// The heroes and monsters: Wesnoth unit frames, recoloured to the bead colour, scaled and laid
// out as role sheets ("role/<role>.plist", frames "<role>_<label>/0000"...), one armature role,
// heads and talk portraits.
#pragma once

#include <string>
#include <vector>

#include "tools/artgen/Output.h"
#include "tools/artgen/Picture.h"
#include "tools/artgen/TeamColour.h"

namespace artgen {

struct LabelSource {
    std::string label;
    // Unit pictures under data/core/images/units/, without ".png". "name{a-b}" expands to a..b;
    // "name#" to 1, 2, ... while the file exists.
    std::vector<std::string> frames;
};

struct RoleSpec {
    std::string name;
    std::string colour;        // "red", "blue", "green", "yellow", "heal"
    std::string base;          // the standing picture
    double size = 120;         // pixels of the standing figure's longer side
    std::vector<LabelSource> labels;  // labels not given are made from the base picture
    std::string portrait;      // under data/core/images/portraits/, empty for none
    std::string sheet;         // sheet base when not "role/<name>"
    bool hero = false;         // heroes get a rim of their bead colour
};

// Where a role's figure goes on its frames. The battle stands an animated role with its feet on
// the sprite's origin, the centre of the frame's canvas (a hero on its cell's floor, a monster on
// the point above its health bar), so every frame of a role shares one canvas centred on the
// standing picture's feet, scaled so that the standing figure's longer side is the role's size.
struct FigurePlacement {
    double scale = 1;             // output pixels per source pixel
    double feetX = 0, feetY = 0;  // the feet on the source canvas (pixels, y down)
    double lift = 0;              // output pixels the figure is raised (so a hero's rim ends on the centre)
    int width = 0, height = 0;    // the output canvas, even, its centre the origin
};

// `base` is the standing picture as it sits centred on the role's source canvas of srcW x srcH
// (every picture of a role is centred on that canvas, as the unit stands on its hex).
FigurePlacement placeFigure(const Picture& base, int srcW, int srcH, double size, double lift = 0);

// A source picture (centred on the source canvas, moved by dx, dy source pixels) drawn on the
// placement's canvas.
Picture placedFigure(const Picture& pic, int srcW, int srcH, const FigurePlacement& at, double dx = 0, double dy = 0);

// Every role the content uses.
const std::vector<RoleSpec>& roster();

// The Wesnoth colour range (from team-colors.cfg, or our own for healing) of a bead colour.
ColourRange beadColourRange(const TeamColours& tc, const std::string& colour);

void makeRoles(Output& out, const TeamColours& tc);

}  // namespace artgen
