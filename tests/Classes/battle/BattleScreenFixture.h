// A battle on screen under test: the root scene, the battle fixture's scripts, and plain stand-in
// pictures for what the HUD's layout and the chain's lines name (flat colours with a darker rim),
// found before the packaged resources, so pictures of the screen do not depend on generated art.
#pragma once

#include <string>
#include <vector>

#include "tests/support/AppFixture.h"

#include "Classes/battle/FightLayer.h"
#include "engine/core/Color.h"
#include "engine/core/Geometry.h"

namespace lune::test {

class BattleScreenFixture : public AppFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts a battle of the fixture by hand (or automatic) through the scripts.
    void startBattle(const std::string& level, bool autoPlay = false);
    // Steps until the player's side may draw a chain; null when it never comes.
    FightLayer* untilPlayersTurn(int maxFrames = 3000);
    // Runs a Lua chunk in the game's host.
    void lua(const std::string& chunk);
    // The world position of a node's middle.
    static Point middleOf(Node* n);

    std::string art;  // the stand-in pictures' directory (with a trailing '/')
    // A flat picture with a darker rim under the stand-in directory.
    void writePicture(const std::string& name, int w, int h, Rgba c);

private:
    void writeSheet(const std::string& base, const std::vector<std::string>& frames, int w, int h,
                    const std::vector<Rgba>& colours);
};

}  // namespace lune::test
