// Text in the art: styled words rendered from DejaVu through FreeType and cairo (fill gradient,
// outline), the game's bitmap fonts (AngelCode text .fnt with one page picture), the character
// map of the chain counter, and the TrueType faces under the names the code uses.
#pragma once

#include <string>

#include "tools/artgen/Output.h"
#include "tools/artgen/Picture.h"

namespace artgen {

struct TextStyle {
    std::string face = "DejaVuSans-Bold.ttf";
    double size = 32;
    uint32_t top = 0xFFFFFF, bottom = 0xFFFFFF;  // fill gradient, 0xRRGGBB
    uint32_t outline = 0x000000;
    double outlineWidth = 3;   // 0 for none
    double shadow = 0;         // drop shadow offset, 0 for none
};

// One line of text as a tight picture (outline included).
Picture textPicture(Output& out, const std::string& text, const TextStyle& style);

void makeFonts(Output& out);

}  // namespace artgen
