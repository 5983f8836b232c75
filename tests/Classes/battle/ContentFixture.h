// The shipped content for battle tests: the game's own scripts and packed tables and the
// generated pictures, started through the content runner (Resources/luaScript/runner.lua).
#pragma once

#include "tests/support/AppFixture.h"

#include <string>

#include "Classes/battle/FightRecord.h"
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
};

}  // namespace lune::test
