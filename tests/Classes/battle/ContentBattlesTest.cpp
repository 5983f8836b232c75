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

class ContentBattlesTest : public ContentFixture, public ::testing::WithParamInterface<std::tuple<const char*, long>> {};

TEST_P(ContentBattlesTest, TheLevelIsPlayedToItsEnd) {
    const auto [level, seed] = GetParam();
    srand48(seed);
    FightRunner::Options o;
    o.level = level;
    o.autoPlay = true;
    FightRunner::Summary s;
    std::string reason;
    EXPECT_EQ(FightRunner::run(o, s, reason), FightRunner::kEnded) << reason;
    EXPECT_TRUE(s.result == "won" || s.result == "lost") << s.result;
    EXPECT_GE(s.rounds, 1);
    if (std::string(level) == "101010103") {
        // The timed level is played by hand until it is cleared: automatic play never draws a
        // chain, every turn runs out, and the squad falls.
        EXPECT_EQ(s.result, "lost");
        EXPECT_EQ(s.dealt, 0);
    } else {
        EXPECT_GT(s.dealt, 0);
    }
    EXPECT_FALSE(log.contains("LUA ERROR: "));  // no script error on the way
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
