// The game against the reference server program on loopback: the start-up XML naming the server,
// the login at the title, a level entered on the server's answer and its result reported, the
// answers reaching the shipped scripts' "messageCenter"; one request on the wire under a burst;
// the server stopped mid-session (the resends, the dialog, no battle) and back again (the retry
// through the dialog's button, the battle on the real answer); tampered requests refused.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "Classes/app/DirectStart.h"
#include "Classes/app/LayerManage.h"
#include "Classes/app/Manage.h"
#include "Classes/battle/FightManage.h"
#include "Classes/battle/LevelData.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/net/HttpParsing.h"
#include "Classes/net/Server.h"
#include "Classes/net/ServerStart.h"
#include "Classes/script/LuaManage.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/net/HttpClient.h"
#include "engine/resources/FileUtils.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Widgets.h"
#include "server/testkit/PgSandbox.h"
#include "tests/Classes/net/NetFixture.h"
#include "tests/support/AppFixture.h"

namespace lune::test {
namespace {

class GameServerTest : public AppFixture, public ::testing::WithParamInterface<std::string> {
protected:
    static void TearDownTestSuite() { postgres.reset(); }
    void SetUp() override {
        AppFixture::SetUp();
        if (GetParam() == "postgres") {
            if (!postgres) {
                postgres = std::make_unique<lune_server::PgSandbox>();
                if (!postgres->start(pgSkip)) pgSkip = "PostgreSQL cannot start here: " + pgSkip;
            }
            if (!pgSkip.empty()) GTEST_SKIP() << pgSkip;
        }
        FileUtils::instance().setSearchPaths(
            {std::string(TAMBERLUNE_SOURCE_DIR) + "/Resources", TAMBERLUNE_GENERATED_DIR, TAMBERLUNE_CONTENT_DIR});
        HttpParsing::setServerUrl("");
        HttpParsing::reQuestLostCount = 0;
        HttpParsing::urlMap.clear();
        PlayerControl::getInstance()->setSessionID("");
        server = std::make_unique<ServerProcess>(dir.path());
        if (GetParam() == "postgres") {
            static int databases = 0;
            const std::string name = "game" + std::to_string(++databases);
            std::string why;
            ASSERT_TRUE(postgres->createDatabase(name, why)) << why;
            server->extraArgs = {"--store", "postgres", "--pg", postgres->conninfo(name)};
        }
        ASSERT_TRUE(server->start()) << server->error;
    }
    void TearDown() override {
        Manage::setLoaderEntry(nullptr);
        AppFixture::TearDown();  // the gateway and its client go with the game
        server.reset();
        HttpParsing::setServerUrl("");
        HttpParsing::setSignSuffix("&sign=Tamberlune1");
        ServerStart::setStartupXmlUrl("");
        PlayerControl::getInstance()->setSessionID("");
    }
    // The game as the desktop program starts it with a server: the start-up XML, then the
    // scripts and the title, where the login goes out.
    void startGame() {
        ServerStart::setStartupXmlUrl(server->base() + "startup.xml");
        Manage::setLoaderEntry([] { ServerStart::begin([] { DirectStart::start(); }); });
        buildRootScene();
        ASSERT_TRUE(pumpUntil([] { return LuaManage::sharedHD(false) != nullptr; }));
        L = LuaManage::sharedHD(false)->state();
        ASSERT_TRUE(pumpUntil([&] { return lua("return require('luaScript/data/online').loggedIn"); }))
            << server->log();
    }
    bool lua(const std::string& code) {
        if (luaL_dostring(L, code.c_str()) != 0) {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_settop(L, 0);
            return false;
        }
        const bool result = lua_gettop(L) == 0 || lua_toboolean(L, -1);
        lua_settop(L, 0);
        return result;
    }
    std::size_t childrenOf(const char* layer) {
        return LayerManage::getInstance(true)->getLayerByName(layer)->children().size();
    }
    bool battleOnScreen() { return childrenOf("play_layer") > 0; }
    void pressDialogButton() {
        Node* top = LayerManage::getInstance(true)->getLayerByName("UITOP_layer");
        auto* ok = dynamic_cast<UIButton*>(findWidget(top, "Button_look"));
        ASSERT_NE(ok, nullptr);
        const Point at = ok->convertToWorldSpace(Point(ok->contentSize().width / 2, ok->contentSize().height / 2));
        TouchDispatcher::instance().touchBegan(at);
        TouchDispatcher::instance().touchEnded(at);
    }
    std::string dialogInfo() {
        Node* top = LayerManage::getInstance(true)->getLayerByName("UITOP_layer");
        auto* info = dynamic_cast<UILabel*>(findWidget(top, "Label_info"));
        return info ? info->text() : "";
    }

    std::unique_ptr<ServerProcess> server;
    lua_State* L = nullptr;
    static std::unique_ptr<lune_server::PgSandbox> postgres;
    static std::string pgSkip;
};

std::unique_ptr<lune_server::PgSandbox> GameServerTest::postgres;
std::string GameServerTest::pgSkip;

// Login at the title, then a level entered and reported; the report changes the server's record
// and the record comes back to the scripts. Twice in one run: the second battle on the same
// screens, reported again.
TEST_P(GameServerTest, LoginEnterAndReportALevel) {
    startGame();
    EXPECT_EQ(HttpParsing::getServerUrl(), server->base() + "index.php?");
    EXPECT_FALSE(PlayerControl::getInstance()->getSessionID().empty());
    EXPECT_NE(server->log().find("login: player"), std::string::npos);
    // The title's tap opens the menu at once now that the login is answered.
    ASSERT_TRUE(lua("local ui = require('luaScript/core/ui'); return ui.isOpen('UI_Tamberlune')"));
    // The bag and the friends came after the login.
    ASSERT_TRUE(pumpUntil([&] { return lua("local o = require('luaScript/data/online'); return o.bag ~= nil and o.friends ~= nil"); }));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(lua("local ui = require('luaScript/core/ui'); ui.closeAll(); ui.show('UI_LevelMap'); "
                        "return require('luaScript/data/fight').start('101010101')"));
        // Nothing starts before the server answers.
        EXPECT_FALSE(battleOnScreen());
        if (round == 1) {
            EXPECT_EQ(FightManage::getInstance()->getFightLevelData(1), nullptr);
        }
        ASSERT_TRUE(pumpUntil([&] { return battleOnScreen(); })) << server->log();
        ASSERT_NE(FightManage::getInstance()->getFightLevelData(1), nullptr);
        EXPECT_EQ(FightManage::getInstance()->getFightLevelData(1)->getLevelId(), "101010101");
        // The battle is won (as the battle would end it) and the scripts report it.
        ASSERT_TRUE(lua("FightManage:getInstance():setIntValueDic('fightState', 2, true); fightOverFun(0); return true"));
        ASSERT_TRUE(pumpUntil([&] { return lua("return require('luaScript/data/fight').lastReport ~= nil"); }))
            << server->log();
        EXPECT_TRUE(lua("local r = require('luaScript/data/fight').lastReport; return tostring(r.id) == '101010101' and tonumber(r.ifwin) == 1"));
        EXPECT_TRUE(lua("return require('luaScript/data/profile').stars('101010101') >= 1"));
        EXPECT_TRUE(lua("return require('luaScript/data/profile').money > 0"));
        ASSERT_TRUE(lua("require('luaScript/data/fight').lastReport = nil; dispatch('outFight')"));
        stepFrames(3);
    }
    // The record is the server's: asked for afresh, it says the level is cleared.
    ASSERT_TRUE(lua("require('luaScript/data/profile').cleared = {}; send('mod=User&ctl=Index&act=info', false)"));
    ASSERT_TRUE(pumpUntil([&] { return lua("return require('luaScript/data/profile').stars('101010101') >= 1"); }));
    EXPECT_EQ(HttpParsing::reQuestLostCount, 0);
}

// A burst of sends in one frame: never more than one on the wire, every answer in order.
TEST_P(GameServerTest, OneRequestOnTheWireUnderABurst) {
    startGame();
    ASSERT_TRUE(pumpUntil([] { return HttpParsing::getInstance()->requestQueue().empty(); }));
    ASSERT_TRUE(lua(R"(
        local events = require('luaScript/core/events')
        infos = 0
        events.on('server:user:info', function() infos = infos + 1 end)
        for i = 1, 12 do send('mod=User&ctl=Index&act=info', false) end
    )"));
    HttpParsing* hp = HttpParsing::getInstance();
    EXPECT_EQ(hp->requestQueue().size(), 12u);
    std::size_t most = 0;
    ASSERT_TRUE(pumpUntil([&] {
        most = std::max(most, HttpClient::getInstance()->pendingCount());
        return hp->requestQueue().empty();
    }));
    EXPECT_EQ(most, 1u);
    EXPECT_TRUE(lua("return infos == 12"));
}

// The server goes away mid-session: a level asked for gets four resends, then the lost-connection
// dialog with its texts, and no battle. The server comes back; the dialog's button retries and the
// battle starts on the server's answer.
TEST_P(GameServerTest, TheServerStoppedThenBackResumesPlay) {
    startGame();
    ASSERT_TRUE(pumpUntil([] { return HttpParsing::getInstance()->requestQueue().empty(); }));
    const int port = server->port();
    server->stop();
    log.clear();
    ASSERT_TRUE(lua("local ui = require('luaScript/core/ui'); ui.closeAll(); ui.show('UI_LevelMap'); "
                    "return require('luaScript/data/fight').start('101010102')"));
    ASSERT_TRUE(pumpUntil([] { return HttpParsing::reQuestLostCount >= 5; }));
    pumpFor(0.3);
    EXPECT_EQ(HttpParsing::reQuestLostCount, 5);
    EXPECT_EQ(log.countContaining("send______ "), 5u);  // the first try and four resends
    EXPECT_EQ(HttpParsing::getInstance()->requestQueue().size(), 1u);
    EXPECT_EQ(childrenOf("UITOP_layer"), 2u);  // the busy sign of the request and the dialog
    EXPECT_EQ(dialogInfo(), "The connection was lost.");
    // Only the retry leads on: no close button that would leave the request held for ever.
    UIWidget* close = findWidget(LayerManage::getInstance(true)->getLayerByName("UITOP_layer"), "Button_close");
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->isVisible());
    EXPECT_FALSE(battleOnScreen());
    EXPECT_EQ(FightManage::getInstance()->getFightLevelData(1), nullptr);  // no made-up answer
    ASSERT_TRUE(server->start(port)) << server->error;
    pressDialogButton();
    EXPECT_EQ(HttpParsing::reQuestLostCount, 0);
    ASSERT_TRUE(pumpUntil([&] { return battleOnScreen(); })) << server->log();
    EXPECT_EQ(FightManage::getInstance()->getFightLevelData(1)->getLevelId(), "101010102");
    EXPECT_EQ(childrenOf("UITOP_layer"), 0u);
}

// A request signed with another suffix is refused (HTTP 403, logged by the server) and counts as
// lost: resending the same request never gets it through, and the fifth loss asks the player.
TEST_P(GameServerTest, ARequestWithAWrongDigestIsRefused) {
    startGame();
    HttpParsing* hp = HttpParsing::getInstance();
    ASSERT_TRUE(pumpUntil([&] { return hp->requestQueue().empty(); }));
    HttpParsing::setSignSuffix("&sign=NotTheGames");
    hp->send("mod=User&ctl=Index&act=info", false, true);
    ASSERT_TRUE(pumpUntil([] { return HttpParsing::reQuestLostCount >= 5; }));
    EXPECT_NE(server->log().find("refused request from 127.0.0.1"), std::string::npos) << server->log();
    EXPECT_TRUE(log.contains("HTTP 403"));
    EXPECT_EQ(hp->requestQueue().size(), 1u);
    EXPECT_EQ(dialogInfo(), "The connection was lost.");
}

// A session the server never issued is answered "error"/"session" and logged; the scripts log in
// again and get a new session.
TEST_P(GameServerTest, AForgedSessionIsRefusedAndTheScriptsLogInAgain) {
    startGame();
    HttpParsing* hp = HttpParsing::getInstance();
    ASSERT_TRUE(pumpUntil([&] { return hp->requestQueue().empty(); }));
    const std::string issued = PlayerControl::getInstance()->getSessionID();
    PlayerControl::getInstance()->setSessionID("forged0123456789");
    hp->send("mod=User&ctl=Index&act=info", false, true);
    ASSERT_TRUE(pumpUntil([&] {
        const std::string now = PlayerControl::getInstance()->getSessionID();
        return !now.empty() && now != "forged0123456789" && hp->requestQueue().empty();
    })) << server->log();
    EXPECT_NE(server->log().find("unknown session"), std::string::npos);
    EXPECT_NE(PlayerControl::getInstance()->getSessionID(), issued);  // a new login, a new session
    EXPECT_EQ(server->log().find("forged0123456789"), std::string::npos);
    EXPECT_EQ(HttpParsing::reQuestLostCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, GameServerTest, ::testing::Values("sqlite", "postgres"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace lune::test
