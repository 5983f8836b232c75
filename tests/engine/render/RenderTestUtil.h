// Fixtures and golden-image comparison for the drawing tests.
//
// Golden pictures live in tests/golden/<name>.png. A picture matches when every channel of every
// pixel is within kGoldenChannelTolerance of the golden one, except at most kGoldenPixelSlack of
// the pixels (edge pixels may move between compilers through float rounding of edges).
// Regenerate them with TAMBERLUNE_UPDATE_GOLDEN=1 (then look at them before committing).
// Every rendered picture is also written to /tmp/lune-render/<name>.png for looking at.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Color.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

namespace lune::test {

constexpr int kGoldenChannelTolerance = 2;
constexpr double kGoldenPixelSlack = 0.005;

// w x h picture split in four quadrants: red (top-left), green (top-right), blue (bottom-left),
// yellow (bottom-right), so any turn or mirror shows. alpha applies to all of it.
Image quadrantImage(int w, int h, uint8_t alpha = 255);
Texture* quadrantTexture(int w, int h, uint8_t alpha = 255);
Image solidImage(int w, int h, Rgba straight);

// Compares with tests/golden/<name>.png (or writes it when regenerating). On a mismatch the
// message names the first differing pixel.
::testing::AssertionResult matchesGolden(const std::string& name, const Image& actual);

// Writes the picture to /tmp/lune-render/<name>.png.
void dumpPicture(const std::string& name, const Image& img);

// Per-channel distance of two straight colours.
int colorDistance(Rgba a, Rgba b);

}  // namespace lune::test
