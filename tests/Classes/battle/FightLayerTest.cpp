// Whole battles through the real battle layer, the real beads and the battle fixture's scripts, on
// the manual clock: a seeded three-wave battle whose event log is a golden file, a chain drawn with
// real touches, a player-versus-player battle that ends, and a level naming an unknown monster.
#include "tests/support/AppFixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Classes/app/GameConfig.h"
#include "Classes/app/LayerManage.h"
#include "Classes/battle/FightLayer.h"
#include "Classes/battle/FightManage.h"
#include "Classes/battle/FightPlayerData.h"
#include "Classes/battle/FightRecord.h"
#include "Classes/battle/FightRunner.h"
#include "Classes/combat/Bead.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaManage.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/loop/Loop.h"

namespace lune::test {
namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class FightLayerTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        buildRootScene();
        ASSERT_TRUE(LuaManage::runMainScript(std::string(TAMBERLUNE_SOURCE_DIR) + "/tests/lua/battle_fixture.lua"));
    }
    void TearDown() override {
        FightRecord::finish();
        AppFixture::TearDown();
    }

    FightRunner::Status play(const std::string& level, bool autoPlay, FightRunner::Summary& s, const std::string& logPath = "") {
        FightRunner::Options o;
        o.level = level;
        o.autoPlay = autoPlay;
        o.logPath = logPath;
        std::string reason;
        const FightRunner::Status status = FightRunner::run(o, s, reason);
        lastReason = reason;
        return status;
    }
    // Steps until the battle is in play and the player's side may draw a chain.
    FightLayer* untilPlayersTurn(int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            FightLayer* l = FightLayer::getInstance(false);
            if (l && FightManage::getInstance()->getFightState() == FightManage::kStateInPlay && l->getActSide() == 1 &&
                l->getLinkState() == 0)
                return l;
            stepFrames(1);
        }
        return nullptr;
    }
    std::string lastReason;
};

TEST_F(FightLayerTest, SeededThreeWaveBattleEndsAndItsLogIsTheGoldenOne) {
    const std::string path = dir.path() + "/battle.jsonl";
    FightRunner::Summary s;
    ASSERT_EQ(play("1001", true, s, path), FightRunner::kEnded) << lastReason;
    EXPECT_EQ(s.result, "won");
    EXPECT_EQ(s.waves, 3);
    EXPECT_GT(s.rounds, 1);
    EXPECT_GT(s.dealt, 0);
    EXPECT_EQ(FightManage::getInstance()->getTotalHurt(), s.dealt);
    EXPECT_EQ(FightLayer::getInstance(false), nullptr) << "the battle layer leaves with outFight";
    EXPECT_EQ(log.countContaining("fight_over"), 0u);

    const std::string golden = std::string(TAMBERLUNE_SOURCE_DIR) + "/tests/golden/battle_1001_auto.jsonl";
    const std::string text = readAll(path);
    ASSERT_FALSE(text.empty());
    if (std::getenv("TAMBERLUNE_UPDATE_GOLDEN")) {
        std::ofstream(golden, std::ios::binary) << text;
        GTEST_SKIP() << "wrote " << golden;
    }
    EXPECT_EQ(text, readAll(golden)) << "the battle's events differ from " << golden;
}

TEST_F(FightLayerTest, AChainDrawnWithRealTouchesAttacks) {
    FightRunner::Summary s;
    // Started by hand: the runner returns only at the end, so start through the scripts here.
    FightManage::getInstance()->setIntValueDic("recordOperateType", FightManage::kOperateByHand, true);
    PlayerControl::getInstance()->setPlayerInfo();
    bool started = false;
    ASSERT_TRUE(LuaManage::sharedHD(true)->cppCallLuaFun("Runner_startBattle", "%s%:%b", "1001", &started));
    ASSERT_TRUE(started);
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    FightPlayerData* side = layer->getFightPlayerData(1);
    ASSERT_NE(side, nullptr);
    // A chain the rules allow, drawn through the cells' centres.
    const FightPlayerData::BeadChain chain = side->autoLinkLine();
    ASSERT_FALSE(chain.empty());
    TouchDispatcher& touches = TouchDispatcher::instance();
    auto at = [layer](Bead* b) { return layer->convertToWorldSpace(b->position()); };
    touches.touchBegan(at(chain[0]));
    EXPECT_EQ(layer->getLinkState(), 1);
    for (std::size_t i = 1; i < chain.size(); ++i) touches.touchMoved(at(chain[i]));
    EXPECT_EQ(layer->getLinkArr()->count(), static_cast<int>(chain.size()));
    if (chain.size() >= 2) {
        // Back onto the second-to-last bead takes the last one off; forward again puts it back.
        touches.touchMoved(at(chain[chain.size() - 2]));
        EXPECT_EQ(layer->getLinkArr()->count(), static_cast<int>(chain.size()) - 1);
        touches.touchMoved(at(chain.back()));
        EXPECT_EQ(layer->getLinkArr()->count(), static_cast<int>(chain.size()));
    }
    EXPECT_GT(layer->getAttackNum(), 0);
    const int hurtBefore = FightManage::getInstance()->getTotalHurt();
    touches.touchEnded(at(chain.back()));
    EXPECT_EQ(layer->getLinkArr()->count(), 0) << "the chain is handed to the attack";
    EXPECT_EQ(layer->getChainLength(), static_cast<int>(chain.size()));
    // The heroes leave the grid, hit, and the other side answers; the next turn is the player's.
    ASSERT_NE(untilPlayersTurn(), nullptr);
    EXPECT_EQ(layer->getRound(), 2);
    EXPECT_GE(FightManage::getInstance()->getTotalHurt(), hurtBefore);
    EXPECT_EQ(layer->getFightPlayerData(1)->getFightBeadDic()->count(), GRID_HEIGHT * GRID_WIDTH) << "refilled";
}

TEST_F(FightLayerTest, AReleaseOverTheEnemiesCancelsTheChain) {
    FightManage::getInstance()->setIntValueDic("recordOperateType", FightManage::kOperateByHand, true);
    PlayerControl::getInstance()->setPlayerInfo();
    bool started = false;
    ASSERT_TRUE(LuaManage::sharedHD(true)->cppCallLuaFun("Runner_startBattle", "%s%:%b", "1001", &started));
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    const FightPlayerData::BeadChain chain = layer->getFightPlayerData(1)->autoLinkLine();
    ASSERT_FALSE(chain.empty());
    TouchDispatcher& touches = TouchDispatcher::instance();
    touches.touchBegan(layer->convertToWorldSpace(chain[0]->position()));
    touches.touchEnded(layer->convertToWorldSpace(Point(600, 300)));
    EXPECT_EQ(layer->getLinkArr()->count(), 0);
    EXPECT_EQ(layer->getLinkState(), 0);
    EXPECT_EQ(layer->getChainLength(), 0) << "nothing attacked";
    EXPECT_EQ(layer->getRound(), 1);
}

TEST_F(FightLayerTest, PlayerVersusPlayerBattleEnds) {
    for (const char* which : {"pvp", "pvp5"}) {
        SCOPED_TRACE(which);
        FightRunner::Summary s;
        ASSERT_EQ(play(which, false, s), FightRunner::kEnded) << lastReason;
        EXPECT_TRUE(s.result == "won" || s.result == "lost") << s.result;
        EXPECT_GT(s.rounds, 1);
    }
}

TEST_F(FightLayerTest, AnUnknownMonsterIsLoggedOnceAndTheBattleStillEnds) {
    FightRunner::Summary s;
    ASSERT_EQ(play("1002", true, s), FightRunner::kEnded) << lastReason;
    EXPECT_EQ(s.result, "won");
    EXPECT_EQ(log.countContaining("mon_missing"), 1u);
}

TEST_F(FightLayerTest, ALevelTheScriptsDoNotKnowIsAnError) {
    FightRunner::Summary s;
    EXPECT_EQ(play("9999", true, s), FightRunner::kError);
    EXPECT_EQ(lastReason, "the scripts cannot start battle 9999");
}

TEST_F(FightLayerTest, ABattleNobodyPlaysIsStoppedAfterSixHundredSeconds) {
    FightRunner::Summary s;
    EXPECT_EQ(play("1001", false, s), FightRunner::kStalled);
    EXPECT_EQ(lastReason, "battle 1001 made no progress for 600 s of game time");
    EXPECT_EQ(s.result, "unfinished");
}

}  // namespace
}  // namespace lune::test
