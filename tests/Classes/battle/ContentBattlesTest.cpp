// Every level of the shipped content played to its end by the battle runner, with two seeds:
// automatic play with the starting squad, through the real battle layer, beads, skills and the
// game's own scripts and packed tables (Resources/luaScript/runner.lua).
#include "tests/Classes/battle/ContentFixture.h"

#include <cstdlib>
#include <string>
#include <tuple>

#include "Classes/app/Manage.h"
#include "Classes/battle/FightRecord.h"
#include "Classes/battle/FightRunner.h"
#include "Classes/script/LuaManage.h"
#include "engine/loop/Loop.h"
#include "engine/resources/FileUtils.h"
#include "tests/Classes/effects/EffectsFixture.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace lune::test {
namespace {

class ContentBattlesTest : public ContentFixture, public ::testing::WithParamInterface<std::tuple<const char*, long>> {
protected:
    // One seeded automatic battle through the real runner.
    static FightRunner::Status playAuto(const char* level, long seed, FightRunner::Summary& s, std::string& reason) {
        srand48(seed);
        FightRunner::Options o;
        o.level = level;
        o.autoPlay = true;
        return FightRunner::run(o, s, reason);
    }
};

TEST_P(ContentBattlesTest, TheLevelIsPlayedToItsEnd) {
    const auto [level, seed] = GetParam();
    FightRunner::Summary s;
    std::string reason;
    EXPECT_EQ(playAuto(level, seed, s, reason), FightRunner::kEnded) << reason;
    EXPECT_TRUE(s.result == "won" || s.result == "lost") << s.result;
    EXPECT_GE(s.rounds, 1);
    // The timed level is played by hand until it is cleared; automatic play draws its chains then
    // as a hand player does, on the turn's clock.
    EXPECT_GT(s.dealt, 0);
    EXPECT_FALSE(log.contains("LUA ERROR: "));  // no script error on the way
}

// Battles whose last hero's attack effect ended before its last hit landed: the hero asked to
// leave while a hit was still on its way, was held back, and must leave when the hit lands, or the
// grid never refills and the battle never ends. Played one after another in one process.
TEST_F(ContentBattlesTest, AHeroWhoseLastHitLandsAfterItsEffectStillLeaves) {
    const std::tuple<const char*, long> kBattles[] = {
        {"101010101", 92}, {"101010105", 16}, {"101010105", 72}, {"101010105", 87}, {"101010105", 174}};
    for (const auto& [level, seed] : kBattles) {
        SCOPED_TRACE(std::string(level) + " seed " + std::to_string(seed));
        FightRunner::Summary s;
        std::string reason;
        EXPECT_EQ(playAuto(level, seed, s, reason), FightRunner::kEnded) << reason;
        EXPECT_EQ(s.result, "won");
        EXPECT_FALSE(log.contains("stalled battle"));
    }
}

// The first level as a person sees it a few seconds in: the scene, the squad's beads, the wave's
// monsters with their bars and the HUD, drawn from the generated art.
class ContentBattlePictureTest : public ContentBattlesTest {};

TEST_F(ContentBattlePictureTest, TheFirstLevelOnScreen) {
    srand48(1);
    FightRunner::Options o;
    o.level = "101010101";
    o.autoPlay = true;
    long long frame = 0;
    Image shot;
    o.stepFrame = [&](float dt) {
        Loop::instance().step(dt);
        if (++frame == 150) shot = drawNode(Manage::getInstance(), 640, 960, Rgba(0, 0, 0, 255));
    };
    FightRunner::Summary s;
    std::string reason;
    ASSERT_EQ(FightRunner::run(o, s, reason), FightRunner::kEnded) << reason;
    ASSERT_GT(frame, 150) << "the battle ended before the picture";
    EXPECT_TRUE(matchesGolden("content_battle", shot));
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, ContentBattlesTest,
                         ::testing::Combine(::testing::Values("101010000", "101010101", "101010102", "101010103", "101010104",
                                                              "101010105", "101010106", "101010107"),
                                            ::testing::Values(1L, 2L)));

}  // namespace
}  // namespace lune::test
