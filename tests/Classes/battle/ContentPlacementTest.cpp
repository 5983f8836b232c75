// Where the shipped content's monsters stand: every wave of a level, looked at whenever the
// player's side is about to act (the monsters are at rest then), through the real battle layer,
// beads, scripts and packed tables.
#include "tests/support/AppFixture.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Classes/app/GameConfig.h"
#include "Classes/battle/FightLayer.h"
#include "Classes/battle/FightManage.h"
#include "Classes/battle/FightRecord.h"
#include "Classes/battle/FightRunner.h"
#include "Classes/combat/Bead.h"
#include "Classes/script/LuaDictionary.h"
#include "Classes/script/LuaManage.h"
#include "engine/loop/Loop.h"
#include "engine/resources/FileUtils.h"
#include "engine/scene/Stage.h"

namespace lune::test {
namespace {

struct Seen {
    float x, y, w, h;
    int row;
};

class ContentPlacementTest : public AppFixture, public ::testing::WithParamInterface<std::tuple<const char*, long>> {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        FileUtils::instance().setSearchPaths(
            {std::string(TAMBERLUNE_SOURCE_DIR) + "/Resources", TAMBERLUNE_GENERATED_DIR, TAMBERLUNE_CONTENT_DIR});
        buildRootScene();
        ASSERT_TRUE(LuaManage::runMainScript(std::string(TAMBERLUNE_SOURCE_DIR) + "/tests/lua/content_runner.lua"));
    }
    void TearDown() override {
        FightRecord::finish();
        AppFixture::TearDown();
    }
};

TEST_P(ContentPlacementTest, EveryWavesMonstersStandInOneColumnOnTheScreen) {
    const auto [level, seed] = GetParam();
    srand48(seed);
    // Per wave, the monsters at the first moment the player's side may act.
    std::map<int, std::vector<Seen>> waves;
    FightRunner::Options o;
    o.level = level;
    o.autoPlay = true;
    o.stepFrame = [&waves](float dt) {
        Loop::instance().step(dt);
        FightLayer* layer = FightLayer::getInstance(false);
        if (!layer || FightManage::getInstance()->getFightState() != FightManage::kStateInPlay || layer->getActSide() != 1)
            return;
        const int wave = layer->getFightWave();
        if (waves.count(wave)) return;
        std::vector<Seen>& seen = waves[wave];
        for (int k = 1; k <= 4; ++k) {
            auto* e = dynamic_cast<Bead*>(layer->getEnemyDic()->objectForKey(k));
            if (!e) continue;
            seen.push_back({e->position().x, e->position().y, e->getShowSize().width, e->getShowSize().height, e->getRow()});
        }
    };
    FightRunner::Summary s;
    std::string reason;
    ASSERT_EQ(FightRunner::run(o, s, reason), FightRunner::kEnded) << reason;
    ASSERT_GE(waves.size(), 2u) << "the level's later waves walk in; the seed must reach one";

    const Size win = Stage::instance().viewport().designSize();
    const float gridRight = static_cast<float>(GRID_WIDTH * gridWidth);
    for (const auto& [wave, seen] : waves) {
        SCOPED_TRACE("wave " + std::to_string(wave));
        ASSERT_FALSE(seen.empty());
        std::vector<Seen> byRow = seen;
        std::sort(byRow.begin(), byRow.end(), [](const Seen& a, const Seen& b) { return a.row < b.row; });
        for (std::size_t i = 0; i < byRow.size(); ++i) {
            const Seen& m = byRow[i];
            SCOPED_TRACE("row " + std::to_string(m.row));
            // The wave's column, walked in from the right for the later waves.
            EXPECT_FLOAT_EQ(m.x, 520.0f);
            // The monster's box (centred on its foot) is on the screen, right of the heroes' grid,
            // above the squad's band and below the top band.
            EXPECT_GE(m.x - m.w / 2, gridRight);
            EXPECT_LE(m.x + m.w / 2, win.width);
            EXPECT_GE(m.y, 170.0f);
            EXPECT_LE(m.y + m.h, win.height - 110.0f);
            // Stacked upwards in row order with room between them: the higher row stands lower.
            if (i > 0) {
                EXPECT_GE(byRow[i - 1].y, m.y + m.h) << "overlaps the monster of row " << byRow[i - 1].row;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ContentPlacementTest,
                         ::testing::Values(std::make_tuple("101010105", 2L),
                                           std::make_tuple("101010106", 2L)));

}  // namespace
}  // namespace lune::test
