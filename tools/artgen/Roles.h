// The heroes and monsters: Wesnoth unit frames, recoloured to the bead colour, scaled and laid
// out as role sheets ("role/<role>.plist", frames "<role>_<label>/0000"...), one armature role,
// heads and talk portraits.
#pragma once

#include <string>
#include <vector>

#include "tools/artgen/Output.h"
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
    double size = 130;         // pixels of the frame's longer side
    std::vector<LabelSource> labels;  // labels not given are made from the base picture
    std::string portrait;      // under data/core/images/portraits/, empty for none
    std::string sheet;         // sheet base when not "role/<name>"
    bool hero = false;         // heroes get a rim of their bead colour
};

// Every role the content uses.
const std::vector<RoleSpec>& roster();

// The Wesnoth colour range (from team-colors.cfg, or our own for healing) of a bead colour.
ColourRange beadColourRange(const TeamColours& tc, const std::string& colour);

void makeRoles(Output& out, const TeamColours& tc);

}  // namespace artgen
