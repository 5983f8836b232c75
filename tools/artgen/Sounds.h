// The game's sounds and music: Wesnoth's Ogg Vorbis and WAV files under the game's names
// ("sound/effect/S_click_1.ogg"); the sound engine finds them for the ".mp3" names too.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/artgen/Output.h"

namespace artgen {

// (resource name without extension, source under the Wesnoth tree); the extension is the source's.
const std::vector<std::pair<std::string, std::string>>& soundTable();

void makeSounds(Output& out);

}  // namespace artgen
