// Test art made at test time: solid-colour sprite sheets (PNG + property list) and a small
// two-bone armature file, plus a fixture with a clean loop, caches and armature registry.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/armature/ArmatureData.h"
#include "engine/core/Color.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempDir.h"

namespace lune::test {

struct SheetFrame {
    std::string name;
    int width, height;
    Rgba color;  // straight
};

// Writes <dir>/<base>.png (frames side by side) and <dir>/<base>.plist (format 2).
void writeSheet(const std::string& dir, const std::string& base, const std::vector<SheetFrame>& frames);

// "hero": bone "body" (a 10 x 10 red square) with child "arm" (displays: 4 x 4 green, 4 x 4
// blue), exported at 30 frames a second, using sheet "hero.plist".
//   "walk": 8 frames, looping. body keyed x 0 at 0 -> 40 at 4 (tweened) -> 40 at 7; arm shows
//           green until frame 2 and blue from frame 2 (an untweened key). Events: "step" at 0
//           (bone body), "hit" at 3 (bone arm).
//   "attack": 5 frames, once. Event "end" at 4.
ArmatureFile heroArmature();

class ArmatureFixture : public SceneFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes the hero sheet and <name>.ExportJson of `file` into the temporary directory.
    std::string writeHero(const std::string& fileName = "hero.ExportJson");
    void writeText(const std::string& name, const std::string& text);
    std::string path(const std::string& name) const { return dir.path() + "/" + name; }

    LogCapture log;
    TempDir dir;
};

}  // namespace lune::test
