// GameInfo without a JVM: the stores, the per-frame update's order, the login that never mixes
// two accounts, the restart, and the native functions the scripts reach it through. (The same
// entry points called from Java threads are tested against a real JVM in tests/jni.)
#include <gtest/gtest.h>

#include <lua.hpp>

#include <filesystem>
#include <fstream>
#include <memory>

#include "Classes/app/Manage.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/net/GameInfo.h"
#include "Classes/net/Platform.h"
#include "Classes/script/EventData.h"
#include "Classes/script/JsonObject.h"
#include "Classes/script/LuaManage.h"
#include "engine/loop/Loop.h"
#include "engine/resources/FileUtils.h"
#include "tests/support/AppFixture.h"

namespace {

// Records what the game asks of the platform, for the paths that go past GameInfo.
class RecordingPlatform : public Platform {
public:
    explicit RecordingPlatform(std::vector<std::string>* out) : out_(out) {}
    const char* name() const override { return "recording"; }
    void openURL(const std::string& url) override { out_->push_back("openURL " + url); }
    void getDeviceID() override { out_->push_back("getDeviceID"); }
    void restartApp() override { out_->push_back("restartApp"); }
    void getInviteFriendList() override { out_->push_back("getInviteFriendList"); }
    void inviteFriend(const std::string& a, const std::string& b) override { out_->push_back("inviteFriend " + a + " " + b); }
    void refreshFriend() override { out_->push_back("refreshFriend"); }
    void shareMe(const std::string& t) override { out_->push_back("shareMe " + t); }
    void eventRecord(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                     const std::string& e) override {
        out_->push_back("eventRecord " + a + b + c + d + e);
    }
    void sdkLogin(int serverId) override { out_->push_back("sdkLogin " + std::to_string(serverId)); }
    void sdkLogout() override { out_->push_back("sdkLogout"); }

private:
    std::vector<std::string>* out_;
};

// The scripts' side: what reached "respondEvent" and "CreateCommonDialog".
constexpr const char* kRecorder = R"(
heard = {}
function respondEvent(name, data)
  local d = ''
  if type(data) == 'table' and data.data then d = '=' .. tostring(data.data) end
  heard[#heard + 1] = name .. d
end
function CreateCommonDialog(desc, obj, left, right, kind, layer)
  local d = desc.data
  heard[#heard + 1] = 'CreateCommonDialog(' .. d.title .. '|' .. d.info .. '|' .. d.middleEventName .. ',' ..
                      tostring(obj) .. ',' .. left .. ',' .. right .. ',' .. kind .. ',' .. layer .. ')'
end
)";

class GameInfoTest : public lune::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        Platform::install(std::make_unique<RecordingPlatform>(&requests));
    }
    void TearDown() override {
        Platform::install(nullptr);
        AppFixture::TearDown();
        LuaManage::purgeShared();
    }
    void start() {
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
    std::string run(const char* code) {
        if (luaL_dostring(L, code) != 0) return std::string("error: ") + lua_tostring(L, -1);
        std::string out = lua_gettop(L) > 0 && !lua_isnil(L, -1) ? lua_tostring(L, -1) : "nil";
        lua_settop(L, 0);
        return out;
    }
    std::vector<std::string> requests;
    lua_State* L = nullptr;
};

TEST_F(GameInfoTest, TheStoresKeepNumbersTextsAndFlags) {
    start();
    GameInfo* info = GameInfo::getInstance();
    EXPECT_EQ(info->getIntValueDic("frontVersion"), 3);
    GameInfo::csetIntToGameInfo("resVersion", 5);
    info->setIntValueDic("resVersion", 2, false);
    EXPECT_EQ(info->getIntValueDic("resVersion"), 7);
    info->setIntValueDic("resVersion", 2, true);
    EXPECT_EQ(info->getIntValueDic("resVersion"), 2);
    EXPECT_EQ(info->getIntValueDic("absent"), 0);
    // Adding past the largest number wraps instead of overflowing.
    info->setIntValueDic("big", 2147483647, true);
    info->setIntValueDic("big", 1, false);
    EXPECT_EQ(info->getIntValueDic("big"), -2147483647 - 1);
    info->setStringValueDic("testType", "2");
    EXPECT_EQ(info->getStringValueDic("testType"), "2");
    EXPECT_EQ(info->getStringValueDic("absent"), "");
    EXPECT_FALSE(info->getBoolValueDic("absent"));
}

TEST_F(GameInfoTest, TheUpdateRaisesTheFlagsInItsOrderOnceEach) {
    start();
    GameInfo::cupdataGameInfoValue("zeta");
    GameInfo::cupdataGameInfoValue("alpha");
    GameInfo::crefreshFriend(R"([{"id":"1"}])");
    GameInfo::cgetInviteFriendList("[]");
    GameInfo::csetFbID("fb-7", "Ann");
    GameInfo::csdkLogin("u-1", "t-1");
    EXPECT_EQ(heard(), "");
    stepFrames(1);
    // Login, friends, invitable friends, then every other flag in key order; the friend lists'
    // own flags give no "gameinfo_" event.
    EXPECT_EQ(heard(), R"(loginComplete sdk_getFbFriends=[{"id":"1"}] sdk_getFbInvitableFriends=[] )"
                       "gameinfo_alpha gameinfo_fb_id gameinfo_zeta");
    EXPECT_TRUE(log.hasLine(R"( refreshFriend: [{"id":"1"}])"));
    EXPECT_EQ(GameInfo::getInstance()->getUserID(), "u-1");
    stepFrames(1);
    EXPECT_EQ(heard(), "");
}

TEST_F(GameInfoTest, ALoginWhileAPlayerIsLoadedAsksForARestartAndKeepsTheAccount) {
    start();
    GameInfo* info = GameInfo::getInstance();
    // The scripts' login without a player: the account is taken.
    auto* first = new JsonObject();
    first->value["c_userid"] = 1001;
    first->value["c_token"] = "tok-1";
    EventData::dispatchevent("sdk_loginComplete", first, true);
    EXPECT_EQ(info->getUserID(), "1001");
    EXPECT_EQ(info->getToken(), "tok-1");
    heard();

    PlayerControl::getInstance()->setPlayerInfo();
    const std::string dialog = "CreateCommonDialog(Notice|请重启游戏!~祝你游戏愉快~|restartGame,nil,alert_ok,alert_cannel,0,UITOP_layer)";
    auto* second = new JsonObject();
    second->value["c_userid"] = "other";
    second->value["c_token"] = "tok-2";
    EventData::dispatchevent("sdk_loginComplete", second, true);
    // The event still reaches the scripts; the account does not change and nothing logs in.
    EXPECT_EQ(heard(), dialog + " sdk_loginComplete");
    EXPECT_EQ(info->getUserID(), "1001");
    EXPECT_EQ(info->getToken(), "tok-1");

    // The platform's own login answer while the player is loaded: the same, never a second account.
    GameInfo::csdkLogin("intruder", "tok-3");
    stepFrames(1);
    EXPECT_EQ(heard(), dialog);
    EXPECT_EQ(info->getUserID(), "1001");
    EXPECT_EQ(info->getToken(), "tok-1");

    // A logout with a player loaded asks the same.
    EventData::dispatchevent("sdk_logout");
    EXPECT_EQ(heard(), dialog + " sdk_logout");
}

TEST_F(GameInfoTest, ALoginWithoutItsTextsIsIgnored) {
    start();
    EventData::dispatchevent("sdk_loginComplete");
    EXPECT_TRUE(log.contains("GameInfo: sdk_loginComplete without the login (c_userid, c_token); ignored"));
    EXPECT_EQ(heard(), "sdk_loginComplete");
    EXPECT_EQ(GameInfo::getInstance()->getUserID(), "");
}

TEST_F(GameInfoTest, RestartEndsTheApplicationExceptOnTheChannelThatRestartsIt) {
    for (const char* channel : {"uc", "91A"}) {
        SCOPED_TRACE(channel);
        requests.clear();
        // The configuration in the writable directory wins over the packaged one.
        std::filesystem::create_directories(writable() + "config");
        std::ofstream(writable() + "config/config.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n  <sp_id>" << channel
            << "</sp_id>\n  <app_language>en</app_language>\n</config>\n";
        start();
        EventData::dispatchevent("restartGame");
        if (std::string(channel) == "uc") {
            EXPECT_TRUE(lune::Loop::instance().isEnding());
            EXPECT_TRUE(requests.empty());
        } else {
            EXPECT_FALSE(lune::Loop::instance().isEnding());
            EXPECT_EQ(requests, std::vector<std::string>{"restartApp"});
        }
        TearDown();
        SetUp();
    }
}

TEST_F(GameInfoTest, TheScriptsReachTheLoginTheStoresAndThePlatform) {
    start();
    EXPECT_EQ(run("SetGame_userID('pilot') return getGame_userID()"), "pilot");
    EXPECT_EQ(run("setGame_sevelID(12.9) return getGame_sevelID()"), "12");
    EXPECT_EQ(run("return tostring(GameInfo_checkIsGeust())"), "false");
    EXPECT_EQ(run("GameInfo_setIntValueDic('gold', 5, true) GameInfo_setIntValueDic('gold', 2, false) "
                  "return GameInfo_getIntValueDic('gold')"),
              "7");
    EXPECT_EQ(run("GameInfo_setStringValueDic('downUrl', 'http://d/') return GameInfo_getStringValueDic('downUrl')"),
              "http://d/");
    EXPECT_EQ(run("return getGame_tokenID()"), "");
    GameInfo::csdkLogin("u", "t-9");
    stepFrames(1);
    EXPECT_EQ(run("return getGame_tokenID()"), "t-9");
    heard();

    // A flag the scripts raise becomes its event at the next frame, like the platform's.
    EXPECT_EQ(run("GameInfo_setBoolValueDic('shown', true) return tostring(GameInfo_getBoolValueDic('shown'))"), "true");
    stepFrames(1);
    EXPECT_EQ(heard(), "gameinfo_shown");
    EXPECT_EQ(run("return tostring(GameInfo_getBoolValueDic('shown'))"), "false");

    run("GameInfo_login() GameInfo_logout() GameInfo_guestregester() PlatformTools_openURL('https://a/') "
        "PlatformTools_shareMe('won') PlatformTools_inviteFriend('f', 'hi') PlatformTools_eventRecord('a','b','c','d','e') "
        "PlatformTools_restartApp() PlatformTools_getInviteFriendList() PlatformTools_refreshFriend() "
        "PlatformTools_getDeviceID()");
    EXPECT_EQ(requests, (std::vector<std::string>{"sdkLogin 12", "sdkLogout", "openURL https://a/", "shareMe won",
                                                  "inviteFriend f hi", "eventRecord abcde", "restartApp",
                                                  "getInviteFriendList", "refreshFriend", "getDeviceID"}));
}

TEST_F(GameInfoTest, WrongArgumentsFromTheScriptsAreLoggedAndChangeNothing) {
    start();
    struct Case {
        const char* code;
        const char* line;  // empty: nothing is logged
    } cases[] = {
        {"setGame_sevelID('x')", "[LUA ERROR] setGame_sevelID - arg0 is must to be int"},
        {"SetGame_userID({})", "[LUA ERROR] SetGame_userID - arg0 is must to be string"},
        {"GameInfo_setStringValueDic('k')", "setStringValueDic has wrong number of arguments: 1, was expecting 2 \n"},
        {"GameInfo_setBoolValueDic('k', true, 1)", "setBoolValueDic has wrong number of arguments: 3, was expecting 2 \n"},
        {"GameInfo_setIntValueDic('k', 1)", "setIntValueDic has wrong number of arguments: 2, was expecting 3 \n"},
        {"GameInfo_setIntValueDic('k', 'x', true)", "[LUA ERROR] GameInfo_setIntValueDic - arg0 is must to be int"},
        {"PlatformTools_eventRecord('a', 'b', 'c', 'd')", ""},
        {"PlatformTools_eventRecord('a', 'b', 'c', 'd', {})", ""},
        {"PlatformTools_inviteFriend('a')", ""},
        {"PlatformTools_openURL({})", ""},
        {"PlatformTools_shareMe()", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        log.clear();
        EXPECT_EQ(run(c.code), "nil");
        if (*c.line) EXPECT_TRUE(log.hasLine(c.line));
        else EXPECT_TRUE(log.lines().empty());
    }
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(GameInfo::getInstance()->getServerID(), 0);
    EXPECT_EQ(GameInfo::getInstance()->getUserID(), "");
    EXPECT_EQ(run("return GameInfo_getIntValueDic({})"), "nil");
}

TEST_F(GameInfoTest, WithoutAPlatformRequestsAreLoggedAndSkipped) {
    Platform::install(nullptr);
    start();
    GameInfo::getInstance()->login();
    run("PlatformTools_shareMe('x')");
    EXPECT_TRUE(log.hasLine("GameInfo::login: no platform; skipped"));
    EXPECT_TRUE(log.hasLine("PlatformTools::shareMe: no platform; skipped"));
}

TEST_F(GameInfoTest, EntryPointsWhileNoGameRunsAreLoggedAndIgnored) {
    GameInfo::cgetDeviceID("early");
    EXPECT_TRUE(log.hasLine("GameInfo: cgetDeviceID arrived while the game is not running; ignored"));
    EXPECT_EQ(GameInfo::current(), nullptr);
    start();
    Manage::deleteGame();
    GameInfo::csdkInitOk();
    EXPECT_TRUE(log.hasLine("GameInfo: csdkInitOk arrived while the game is not running; ignored"));
    EXPECT_EQ(GameInfo::current(), nullptr);
}

}  // namespace
