// What the root scene asks of the scripts at login, data loading and teardown.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "Classes/script/LuaManage.h"
#include "Classes/app/Manage.h"
#include "Classes/net/GameInfo.h"
#include "Classes/models/PlayerControl.h"
#include "engine/core/NotificationCenter.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/KeyValueStore.h"
#include "tests/support/AppFixture.h"

namespace {

// Every called function appends "name(args)" to the global `calls`.
const char* kRecorder = R"(
calls = {}
local function rec(name)
  return function(...)
    local parts = {}
    for i = 1, select('#', ...) do parts[#parts + 1] = tostring(select(i, ...)) end
    calls[#calls + 1] = name .. '(' .. table.concat(parts, ',') .. ')'
  end
end
for _, n in ipairs({'parsemData', 'initExcelDataByName', 'cleanDataByReLogin', 'Lua_Login',
                    'removeAllLuaUi', 'stopTipTime', 'respondEvent'}) do _G[n] = rec(n) end
function AurinDataModel_initAurinData(p) calls[#calls + 1] = 'AurinDataModel_initAurinData(' .. tolua.type(p) .. ')' end
)";

class ManageScriptTest : public lune::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        LuaManage* lua = LuaManage::sharedHD(true);
        ASSERT_EQ(luaL_dostring(lua->state(), kRecorder), 0);
    }
    void TearDown() override {
        AppFixture::TearDown();
        LuaManage::purgeShared();
    }
    std::string calls() {
        lua_State* L = LuaManage::sharedHD(false)->state();
        luaL_dostring(L, "return table.concat(calls, ' ')");
        std::string out = lua_tostring(L, -1);
        lua_pop(L, 1);
        luaL_dostring(L, "calls = {}");
        return out;
    }
};

}  // namespace

TEST_F(ManageScriptTest, ParseDataLoadsTheTwoTablesAfterTheData) {
    Manage::parseData();
    EXPECT_EQ(calls(), "parsemData() initExcelDataByName(ColorConfigModel) initExcelDataByName(RoleResouseModel)");
}

TEST_F(ManageScriptTest, BeginGameClosesBattlesStoresTheUserAndLogsIn) {
    buildRootScene();
    int fightOver = 0;
    lune::Object* listener = Manage::getInstance();
    lune::NotificationCenter::instance().addObserver(listener, "fight_over", nullptr,
                                                     [&](lune::Object*) { ++fightOver; });
    // The platform login as GameInfo holds it after "loginComplete".
    GameInfo::csdkLogin("user-42", "tok en");
    stepFrames(1);
    EXPECT_EQ(calls(), "respondEvent(loginComplete)");
    Manage::beginGame();
    EXPECT_EQ(fightOver, 1);
    // A new player, whose Aurin units the scripts fill, before the scripts log in.
    EXPECT_EQ(calls(), "respondEvent(fight_over) AurinDataModel_initAurinData(Object) cleanDataByReLogin(1) "
                       "Lua_Login(user-42,tok en)");
    EXPECT_NE(PlayerControl::getInstance()->getPlayer(), nullptr);
    // Flushed: a fresh store reads it back from the writable directory.
    lune::KeyValueStore::destroyInstance();
    EXPECT_EQ(lune::KeyValueStore::instance()->getString("userName"), "user-42");
    lune::NotificationCenter::instance().removeAllObservers(listener);
}

TEST_F(ManageScriptTest, TeardownTellsTheScriptsAndDropsTheHost) {
    buildRootScene();
    lua_State* L = LuaManage::sharedHD(false)->state();
    // Teardown closes the host, so the recorder writes to a native-side file instead of reading back.
    const std::string out = writable() + "teardown.txt";
    // The second function closes the file, so it has to be called last: a removeAllLuaUi() after
    // it would write to a closed file and raise an error. Closing also makes sure the text is on
    // disk when the test reads it.
    const std::string hook = "local f = io.open('" + out + "', 'w')\n"
                             "function removeAllLuaUi() f:write('removeAllLuaUi ') end\n"
                             "function stopTipTime(n) f:write('stopTipTime(' .. n .. ')') f:close() end\n";
    ASSERT_EQ(luaL_dostring(L, hook.c_str()), 0);
    Manage::deleteGame();
    EXPECT_EQ(LuaManage::sharedHD(false), nullptr);
    std::string text;
    ASSERT_TRUE(lune::FileUtils::instance().getContents(out, text));
    EXPECT_EQ(text, "removeAllLuaUi stopTipTime(-1)");
}
