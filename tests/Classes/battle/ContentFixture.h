// The shipped content for battle tests: the game's own scripts and packed tables and the
// generated pictures, started through the content runner (Resources/luaScript/runner.lua).
#pragma once

#include "tests/support/AppFixture.h"

#include <string>

#include "Classes/battle/FightLayer.h"
#include "Classes/battle/FightManage.h"
#include "Classes/battle/FightRecord.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/script/LuaManage.h"
#include "engine/resources/FileUtils.h"

namespace lune::test {

class ContentFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        FileUtils::instance().setSearchPaths(
            {std::string(TAMBERLUNE_SOURCE_DIR) + "/Resources", TAMBERLUNE_GENERATED_DIR, TAMBERLUNE_CONTENT_DIR});
        buildRootScene();
        ASSERT_TRUE(LuaManage::runMainScript(std::string(TAMBERLUNE_SOURCE_DIR) + "/Resources/luaScript/runner.lua"));
    }
    void TearDown() override {
        FightRecord::finish();
        AppFixture::TearDown();
    }
    // The scripts start a level played by hand; false when they cannot.
    bool startByHand(const char* level) {
        FightManage::getInstance()->setIntValueDic("recordOperateType", FightManage::kOperateByHand, true);
        if (!PlayerControl::getInstance()->getPlayer()) PlayerControl::getInstance()->setPlayerInfo();
        bool started = false;
        return LuaManage::sharedHD(true)->cppCallLuaFun("Runner_startBattle", "%s%:%b", level, &started) && started;
    }
    // Steps until the player's side may draw a chain; null when it never comes.
    FightLayer* untilPlayersTurn(int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (FightLayer* l = FightLayer::awaitingPlayersChain()) return l;
            stepFrames(1);
        }
        return nullptr;
    }
};

}  // namespace lune::test
