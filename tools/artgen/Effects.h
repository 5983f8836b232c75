// The effect animations: Wesnoth halo and projectile frames and drawn ones, each "swf_" effect a
// sheet of its own ("effect/<name>.plist", frames "<name>/0000"...; drawn at twice their size by
// the game, so made at half size), the bullets, and the chain's line pieces and markers (both
// frame forms, in ui/common/package/battel_line0 and battel_line1).
#pragma once

#include <string>
#include <vector>

#include "tools/artgen/Output.h"

namespace artgen {

// The names of every effect written (for the notes and the tests).
std::vector<std::string> effectNames();

void makeEffects(Output& out);

}  // namespace artgen
