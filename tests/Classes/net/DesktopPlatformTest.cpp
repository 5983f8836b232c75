// The desktop platform: the local account from the key-value store, a stable device id, web pages
// opened in the window (one argument, no shell) and only logged headless, friends empty, sharing
// and event records logged; and the game started through its login with the shipped scripts.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <sys/stat.h>

#include "Classes/app/DirectStart.h"
#include "Classes/app/Manage.h"
#include "Classes/net/DesktopPlatform.h"
#include "Classes/net/GameInfo.h"
#include "Classes/net/PlatformTools.h"
#include "Classes/script/LuaManage.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/KeyValueStore.h"
#include "tests/support/AppFixture.h"

namespace {

constexpr const char* kRecorder = R"(
heard = {}
function respondEvent(name, data)
  local d = ''
  if type(data) == 'table' and data.data then d = '=' .. tostring(data.data) end
  heard[#heard + 1] = name .. d
end
)";

class DesktopPlatformTest : public lune::test::AppFixture {
protected:
    void TearDown() override {
        Platform::install(nullptr);
        Manage::setLoaderEntry(nullptr);
        AppFixture::TearDown();
        LuaManage::purgeShared();
    }
    void start(bool window = false, const std::string& opener = "xdg-open") {
        Platform::install(std::make_unique<DesktopPlatform>(window, opener));
        buildRootScene();
        L = LuaManage::sharedHD(true)->state();
        ASSERT_EQ(luaL_dostring(L, kRecorder), 0);
    }
    std::string heard() {
        luaL_dostring(L, "local s = table.concat(heard, ' ') heard = {} return s");
        std::string out = lua_tostring(L, -1);
        lua_pop(L, 1);
        return out;
    }
    lua_State* L = nullptr;
};

TEST_F(DesktopPlatformTest, TheLocalAccountIsTheNameInTheStore) {
    lune::KeyValueStore::instance()->setString("userName", "pilot");
    start();
    ASSERT_EQ(luaL_dostring(L, "setGame_sevelID(2) GameInfo_login()"), 0);
    EXPECT_TRUE(log.hasLine("desktop: sdkLogin on server 2 as the local account \"pilot\""));
    // Like the Java side's answer: stored now, raised at the next update.
    EXPECT_EQ(heard(), "");
    stepFrames(1);
    EXPECT_EQ(heard(), "loginComplete");
    EXPECT_EQ(GameInfo::getInstance()->getUserID(), "pilot");
    EXPECT_EQ(GameInfo::getInstance()->getToken().rfind("local-", 0), 0u);
}

TEST_F(DesktopPlatformTest, AFirstRunMakesANameOnceAndKeepsIt) {
    start();
    GameInfo::getInstance()->login();
    stepFrames(1);
    const std::string name = GameInfo::getInstance()->getUserID();
    ASSERT_EQ(name.rfind("player-", 0), 0u) << name;
    EXPECT_EQ(name.size(), 15u);
    // Kept in the writable directory: a fresh store reads the same name back.
    lune::KeyValueStore::destroyInstance();
    EXPECT_EQ(lune::KeyValueStore::instance()->getString("userName"), name);
    GameInfo::getInstance()->login();
    stepFrames(1);
    EXPECT_EQ(GameInfo::getInstance()->getUserID(), name);
}

TEST_F(DesktopPlatformTest, TheDeviceIdIsStableAndDoesNotShowTheMachineId) {
    start();
    ASSERT_EQ(luaL_dostring(L, "return PlatformTools_getDeviceID()"), 0);
    const std::string id = lua_tostring(L, -1);
    lua_pop(L, 1);
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    EXPECT_TRUE(log.hasLine("deviceid:" + id));
    EXPECT_EQ(DesktopPlatform::stableDeviceId(), id);
    std::ifstream machine("/etc/machine-id");
    std::string raw;
    if (machine && std::getline(machine, raw)) {
        EXPECT_NE(id, raw);
        // Derived from the machine: another writable directory on this machine gets the same id.
        lune::KeyValueStore::destroyInstance();
        std::filesystem::remove(writable() + lune::KeyValueStore::kFileName);
        EXPECT_EQ(DesktopPlatform::stableDeviceId(), id);
    }
}

TEST_F(DesktopPlatformTest, HeadlessWebPagesAreLoggedAndOnlyWebAddressesAreTaken) {
    start(false);
    PlatformTools::openURL("https://example.org/notice");
    EXPECT_TRUE(log.hasLine("desktop: openURL https://example.org/notice (headless: not opened)"));
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "-h", "https://a b", "https://a\nb", ""}) {
        SCOPED_TRACE(bad);
        log.clear();
        PlatformTools::openURL(bad);
        EXPECT_TRUE(log.hasLine(std::string("desktop: openURL refused \"") + bad +
                                "\": only http and https addresses are opened"));
    }
}

TEST_F(DesktopPlatformTest, InTheWindowThePageGoesToTheOpenerAsOneArgument) {
    // An opener that writes the arguments it was given, one per line.
    const std::string opener = writable() + "opener.sh";
    const std::string out = writable() + "opened.txt";
    std::filesystem::create_directories(writable());
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > " << out << ".tmp && mv " << out << ".tmp " << out
                          << "\n";
    ::chmod(opener.c_str(), 0755);
    start(true, opener);
    const std::string url = "https://example.org/?q=a;b&c=$(id)`id`|x";
    PlatformTools::openURL(url);
    EXPECT_TRUE(log.hasLine("desktop: openURL " + url + " (opened with " + opener + ")"));
    std::string text;
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(lune::FileUtils::instance().getContents(out, text));
    EXPECT_EQ(text, "1\n" + url + "\n");
}

TEST_F(DesktopPlatformTest, FriendsAreEmptyAndSharingAndRecordsAreLogged) {
    start();
    ASSERT_EQ(luaL_dostring(L, "PlatformTools_refreshFriend() PlatformTools_getInviteFriendList() "
                               "PlatformTools_shareMe('I won!') PlatformTools_inviteFriend('f-1', 'join me') "
                               "PlatformTools_eventRecord('level', '101010101', 'won', '3', '')"),
              0);
    EXPECT_TRUE(log.hasLine("desktop: shareMe \"I won!\" (logged)"));
    EXPECT_TRUE(log.hasLine("desktop: inviteFriend \"f-1\" \"join me\" (no social network; logged)"));
    EXPECT_TRUE(log.hasLine("desktop: eventRecord \"level\" \"101010101\" \"won\" \"3\" \"\""));
    stepFrames(1);
    EXPECT_EQ(heard(), "sdk_getFbFriends=[] sdk_getFbInvitableFriends=[]");
}

TEST_F(DesktopPlatformTest, TheGameStartsThroughTheLoginWithTheShippedScriptsTwice) {
    lune::FileUtils::instance().setSearchPaths(
        {std::string(TAMBERLUNE_SOURCE_DIR) + "/Resources", TAMBERLUNE_GENERATED_DIR, TAMBERLUNE_CONTENT_DIR});
    lune::KeyValueStore::instance()->setString("userName", "pilot");
    DirectStart::install();
    Platform::install(std::make_unique<DesktopPlatform>(false));
    buildRootScene();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The hand-over at 0.2 s logs in; the login's answer begins the game at the next frame.
        stepFrames(8);
        LuaManage* host = LuaManage::sharedHD(false);
        ASSERT_NE(host, nullptr);
        lua_State* S = host->state();
        ASSERT_EQ(luaL_dostring(S, "return require('luaScript/data/profile').user"), 0);
        EXPECT_STREQ(lua_tostring(S, -1), "pilot");
        lua_pop(S, 1);
        EXPECT_EQ(GameInfo::getInstance()->getUserID(), "pilot");
        EXPECT_EQ(lune::KeyValueStore::instance()->getString("userName"), "pilot");
        EXPECT_FALSE(log.contains("LUA ERROR"));
        DirectStart::restart();
    }
}

}  // namespace
