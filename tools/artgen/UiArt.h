// The interface and battle pictures: bead icons, job icons, shadows, bars, badges, words, buttons,
// panels, backgrounds, drop and skill icons; loose files and the sprite sheets that hold them.
#pragma once

#include <functional>

#include <cairo.h>

#include "tools/artgen/Output.h"
#include "tools/artgen/Picture.h"

namespace artgen {

// A w x h picture drawn by `paint`.
Picture drawn(int w, int h, const std::function<void(cairo_t*)>& paint);

// The bright dot on every linked bead (in the battle sheet and the line sheet alike).
Picture linkPointPicture();

void makeUiArt(Output& out);

}  // namespace artgen
