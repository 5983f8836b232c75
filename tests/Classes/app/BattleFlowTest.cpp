// The game as a player goes through it, started through the root scene's hand-over with the shipped
// scripts, layouts and tables: toasts of the menus, battles started again and again in one process
// (Retry, Continue, the map and back), the battle's menu with its pause, and the back key.
#include <gtest/gtest.h>

#include <SDL.h>
#include <lua.hpp>

#include <cmath>
#include <cstdlib>

#include <string>
#include <vector>

#include "Classes/app/DirectStart.h"
#include "Classes/app/LayerManage.h"
#include "Classes/app/Manage.h"
#include "Classes/battle/EffLayer.h"
#include "Classes/battle/FightLayer.h"
#include "Classes/battle/FightManage.h"
#include "Classes/battle/FightPlayerData.h"
#include "Classes/battle/Fight_creatBead.h"
#include "Classes/battle/UI_play.h"
#include "Classes/combat/Bead.h"
#include "Classes/loader/GameVersion.h"
#include "Classes/loader/LoaderManager.h"
#include "Classes/combat/RoleHead_fight.h"
#include "Classes/script/EventData.h"
#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaDictionary.h"
#include "Classes/script/LuaManage.h"
#include "Classes/widgets/smallAlert.h"
#include "engine/core/Array.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/loop/Loop.h"
#include "engine/platform/WindowView.h"
#include "engine/resources/FileUtils.h"
#include "engine/scene/Stage.h"
#include "engine/scene/TextLabel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Widgets.h"
#include "tests/Classes/effects/EffectsFixture.h"
#include "tests/support/AppFixture.h"
#include "tests/support/XWindow.h"

namespace lune::test {
namespace {

// The pictures are alike pixel for pixel; else where they first differ.
::testing::AssertionResult sameImage(const Image& a, const Image& b) {
    if (a.width() != b.width() || a.height() != b.height()) return ::testing::AssertionFailure() << "sizes differ";
    int differing = 0, fx = -1, fy = -1;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.at(x, y) != b.at(x, y)) {
                if (differing++ == 0) fx = x, fy = y;
            }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ, the first at (" << fx << ", " << fy << ")";
}

class BattleFlowTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        FileUtils::instance().setSearchPaths(
            {std::string(TAMBERLUNE_SOURCE_DIR) + "/Resources", TAMBERLUNE_GENERATED_DIR, TAMBERLUNE_CONTENT_DIR});
        DirectStart::install();
        buildRootScene();
        stepFrames(8);  // the hand-over runs on the 6th frame
        host = LuaManage::sharedHD(false);
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override {
        Manage::setLoaderEntry(nullptr);
        AppFixture::TearDown();
    }

    bool lua(const std::string& code) {
        if (luaL_dostring(host->state(), code.c_str()) == 0) return true;
        ADD_FAILURE() << lua_tostring(host->state(), -1);
        lua_pop(host->state(), 1);
        return false;
    }
    // A Lua expression's truth.
    bool luaTrue(const std::string& expr) {
        lua_State* L = host->state();
        if (luaL_dostring(L, ("return " + expr).c_str()) != 0) {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_pop(L, 1);
            return false;
        }
        const bool v = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        return v;
    }
    bool isOpen(const std::string& screen) { return luaTrue("require('luaScript/core/ui').isOpen('" + screen + "')"); }
    static Node* findNamed(Node* root, const std::string& name) {
        for (Node* c : root->children()) {
            if (c->name() == name) return c;
            if (Node* below = findNamed(c, name)) return below;
        }
        return nullptr;
    }
    Node* layer(const char* name) { return LayerManage::getInstance(true)->getLayerByName(name); }
    // The first widget of that name on a layer, or null.
    UIWidget* find(const char* layerName, const std::string& widget) { return findWidget(layer(layerName), widget); }
    // A finger on the middle of the widget, lifted there.
    static void tap(UIWidget* w) {
        ASSERT_NE(w, nullptr);
        const Point at = w->convertToWorldSpace(Point(w->contentSize().width / 2, w->contentSize().height / 2));
        TouchDispatcher::instance().touchBegan(at);
        TouchDispatcher::instance().touchEnded(at);
    }
    // The texts of the small alerts on screen.
    std::vector<std::string> alerts() {
        std::vector<std::string> out;
        for (Node* n : layer("UITOP_layer")->children())
            if (auto* a = dynamic_cast<smallAlert*>(n)) out.push_back(a->label() ? a->label()->string() : "");
        return out;
    }

    // Steps until the battle is in play with the player to move; null after the bound.
    FightLayer* untilPlayersTurn(int maxFrames = 900) {
        for (int i = 0; i < maxFrames; ++i) {
            if (FightLayer* l = FightLayer::awaitingPlayersChain()) return l;
            stepFrames(1);
        }
        return nullptr;
    }
    // Steps until the widget is on the layer; null after the bound.
    UIWidget* until(const char* layerName, const std::string& widget, int maxFrames = 120) {
        for (int i = 0; i < maxFrames; ++i) {
            if (UIWidget* w = find(layerName, widget)) return w;
            stepFrames(1);
        }
        return nullptr;
    }
    // The battle ends as a hit would end it, and the result screen opens.
    void endBattle(bool won) {
        EventData::dispatchevent(won ? "win" : "lost");
        EventData::dispatchevent("fight_over");
        ASSERT_NE(until("ALERT_layer", "Button_retry"), nullptr) << "the result screen";
    }
    int roleHeadsOnTheBand() {
        UIWidget* band = find("FightUI_layer", "bottomLayer");
        int n = 0;
        if (band)
            for (Node* c : band->children())
                if (dynamic_cast<RoleHead_fight*>(c)) ++n;
        return n;
    }
    // Role heads still standing in the HUD layout's cached trees.
    static int headsLeftInCachedHuds() {
        auto* list = LoaderManager::allUiWidgetDic ? dynamic_cast<Array*>(LoaderManager::allUiWidgetDic->objectForKey(
                                                         GameVersion::getResNameByName(UI_play::kLayoutFile)))
                                                   : nullptr;
        int n = 0;
        if (!list) return n;
        for (Object* o : *list) {
            auto* tree = dynamic_cast<UIWidget*>(o);
            UIWidget* band = tree ? tree->findWidgetByName("bottomLayer") : nullptr;
            if (!band) continue;
            for (Node* c : band->children())
                if (dynamic_cast<RoleHead_fight*>(c)) ++n;
        }
        return n;
    }
    std::string hudText(const char* name) {
        UI_play* hud = UI_play::getInstance(false);
        return hud ? UI_play::textOf(hud->widget(name)) : "(no HUD)";
    }
    // The battle on screen is a new one: one battle layer and one HUD, a full grid, the first
    // wave's monsters, round 1, the HUD's counters at their start and the squad's heads, and it
    // plays: switched to automatic play, its turns go round.
    void expectFreshBattle(const std::string& what, int heads) {
        SCOPED_TRACE(what);
        FightLayer* battle = untilPlayersTurn();
        ASSERT_NE(battle, nullptr) << "the battle never reached the player's turn";
        EXPECT_EQ(layer("play_layer")->children().size(), 1u);
        EXPECT_EQ(layer("FightUI_layer")->children().size(), 1u);
        FightPlayerData* side = battle->getFightPlayerData(1);
        ASSERT_NE(side, nullptr);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_NE(side->getBeadAt(r, c), nullptr) << r << "_" << c;
        EXPECT_GE(battle->getEnemyDic()->count(), 1);
        EXPECT_EQ(battle->getRound(), 1);
        EXPECT_EQ(battle->getFightWave(), 1);
        EXPECT_EQ(hudText("LabelBMFont_score"), "0");
        EXPECT_EQ(hudText("label_allAttack"), "");
        EXPECT_EQ(hudText("label_wave"), "1/" + std::to_string(Fight_creatBead::getMaxWave()));
        EXPECT_EQ(roleHeadsOnTheBand(), heads);
        EXPECT_FALSE(log.contains("no free role"));
        EXPECT_FALSE(log.contains("LUA ERROR"));
        battle->changeOperateType();
        for (int i = 0; i < 900 && battle->getRound() < 2 && FightManage::getInstance()->getFightState() == 4; ++i)
            stepFrames(1);
        EXPECT_TRUE(battle->getRound() >= 2 || FightManage::getInstance()->getFightState() == 2) << "it plays";
        battle->changeOperateType();  // by hand again: the battle waits for the test
    }
    void openMapAndFight() {
        ASSERT_TRUE(lua("local ui = require('luaScript/core/ui'); ui.closeAll(); ui.show('UI_LevelMap')"));
        tap(find("ui_layer", "Button_fight"));
    }

    LuaManage* host = nullptr;
};

// Toasts of the menus reach the screen through the native "smallAlert_CreatMe": a locked level
// tapped on the map, the squad's last hero taken out.
TEST_F(BattleFlowTest, MenuToastsShowAsSmallAlerts) {
    ASSERT_TRUE(lua("local ui = require('luaScript/core/ui'); ui.closeAll(); ui.show('UI_LevelMap')"));
    UIWidget* panel = find("ui_layer", "Panel_levels");
    ASSERT_NE(panel, nullptr);
    UIWidget* second = nullptr;  // the second level's marker: locked for a new player
    for (Node* n : panel->children()) {
        auto* b = dynamic_cast<UIButton*>(n);
        if (!b || !b->isVisible()) continue;
        auto* index = dynamic_cast<UILabel*>(b->findWidgetByName("Label_index"));
        if (index && index->text() == "2") second = b;
    }
    ASSERT_NE(second, nullptr);
    tap(second);
    EXPECT_EQ(alerts(), std::vector<std::string>{"Clear the previous level first."});
    stepFrames(75);  // 2.2 s later it has gone
    EXPECT_TRUE(alerts().empty());

    ASSERT_TRUE(lua(R"(
        local ui = require('luaScript/core/ui'); local profile = require('luaScript/data/profile')
        local models = require('luaScript/data/models')
        profile.squad = { models.heroOrder[1] }
        ui.closeAll(); ui.show('UI_Squad'))"));
    auto* list = dynamic_cast<UIListView*>(find("ui_layer", "List_heroes"));
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->itemCount(), 0u);
    tap(list->itemAt(0));  // the squad's only hero
    EXPECT_EQ(alerts(), std::vector<std::string>{"A squad needs at least one hero."});
    EXPECT_FALSE(log.contains("LUA ERROR"));
}

// Retry, Continue and the map, then a battle again, five times each in one process: every battle
// is a new one that plays, none inherits the last one's layer, roles, monsters or HUD.
TEST_F(BattleFlowTest, BattlesStartedAgainAndAgainAreFreshAndPlay) {
    openMapAndFight();
    FightLayer* first = untilPlayersTurn();
    ASSERT_NE(first, nullptr);
    const int heads = roleHeadsOnTheBand();
    EXPECT_GE(heads, 1);
    expectFreshBattle("the first battle", heads);
    for (int i = 0; i < 5; ++i) {
        endBattle(i % 2 == 0);
        tap(find("ALERT_layer", "Button_retry"));
        expectFreshBattle("retry " + std::to_string(i + 1), heads);
    }
    for (int i = 0; i < 5; ++i) {
        endBattle(i % 2 == 1);
        tap(find("ALERT_layer", "Button_continue"));
        ASSERT_NE(until("ui_layer", "Button_fight"), nullptr) << "the map";
        EXPECT_EQ(layer("play_layer")->children().size(), 0u);
        EXPECT_EQ(headsLeftInCachedHuds(), 0) << "the HUD took its heads (and their listeners) along";
        tap(find("ui_layer", "Button_fight"));
        expectFreshBattle("continue and fight " + std::to_string(i + 1), heads);
    }
    for (int i = 0; i < 5; ++i) {
        endBattle(false);
        tap(find("ALERT_layer", "Button_continue"));
        ASSERT_NE(until("ui_layer", "Button_back"), nullptr) << "the map";
        tap(find("ui_layer", "Button_back"));
        ASSERT_NE(until("ui_layer", "Button_adventure"), nullptr) << "the main menu";
        tap(find("ui_layer", "Button_adventure"));
        ASSERT_NE(until("ui_layer", "Button_fight"), nullptr) << "the map again";
        tap(find("ui_layer", "Button_fight"));
        expectFreshBattle("the map and back " + std::to_string(i + 1), heads);
    }
}

// The HUD of a battle after Retry looks as the HUD of the first battle of a process: the same
// seed, the same moment of the opening, the same picture.
TEST_F(BattleFlowTest, TheHudAfterRetryLooksAsTheFirstBattlesHud) {
    auto hudAt = [&](int frames) {
        srand48(7);
        for (int i = 0; i < frames; ++i) stepFrames(1);
        return drawNode(layer("FightUI_layer"), 640, 960, Rgba(0, 0, 0, 255));
    };
    srand48(7);
    openMapAndFight();
    const Image first = hudAt(0);  // the HUD as it is made
    ASSERT_NE(untilPlayersTurn(), nullptr);
    const Image firstInPlay = drawNode(layer("FightUI_layer"), 640, 960, Rgba(0, 0, 0, 255));
    const Image firstScreen = drawNode(Manage::getInstance(), 640, 960, Rgba(0, 0, 0, 255));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The last battle leaves its HUD with things changed: Auto hidden, a flash under way.
        if (UI_play* hud = UI_play::getInstance(false)) {
            if (UIWidget* a = hud->widget("Button_autoFight")) a->setVisible(false);
            EventData::dispatchevent("pressBtn", hud->widget("btn_menu"), false);
        }
        endBattle(false);
        srand48(7);
        tap(find("ALERT_layer", "Button_retry"));
        EXPECT_TRUE(sameImage(first, hudAt(0)));
        ASSERT_NE(untilPlayersTurn(), nullptr);
        EXPECT_TRUE(sameImage(firstInPlay, drawNode(layer("FightUI_layer"), 640, 960, Rgba(0, 0, 0, 255))));
        const Image screen = drawNode(Manage::getInstance(), 640, 960, Rgba(0, 0, 0, 255));
        EXPECT_TRUE(sameImage(firstScreen, screen)) << "the whole battle, not only its HUD";
        if (round == 1) {
            EXPECT_TRUE(matchesGolden("battle_after_retry", screen));
        }
    }
}

// Only the speed button of the battle's kind is on screen; a finger on it changes the game speed,
// or says which level opens the speed while it is locked.
TEST_F(BattleFlowTest, TheSpeedButtonOfTheBattleTakesTheTouch) {
    openMapAndFight();
    ASSERT_NE(untilPlayersTurn(), nullptr);
    UIWidget* speed = find("FightUI_layer", "Button_speed");
    UIWidget* pvp = find("FightUI_layer", "Button_speedPvp");
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(pvp, nullptr);
    EXPECT_TRUE(speed->isVisible());
    EXPECT_FALSE(pvp->isVisible());
    EXPECT_FALSE(pvp->isTouchEnabled());

    tap(speed);  // a new player: the speeds are locked
    EXPECT_EQ(alerts(), std::vector<std::string>{"Opens after clearing Old Forest."});
    EXPECT_EQ(Loop::instance().timeScale(), 1.0f);

    ASSERT_TRUE(lua("require('luaScript/data/profile').recordWin('101010102', 3, 0, 0)"));  // speed 2 opens
    stepFrames(75);
    tap(speed);
    EXPECT_EQ(Loop::instance().timeScale(), 2.0f);
    EXPECT_EQ(UI_play::textOf(speed), "x2");
    EXPECT_TRUE(alerts().empty());
    tap(speed);  // past the highest open speed: back to 1, and where speed 3 opens
    EXPECT_EQ(Loop::instance().timeScale(), 1.0f);
    EXPECT_EQ(UI_play::textOf(speed), "x1");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Opens after clearing Snowfield."});
}

// The battle's menu stops the battle (the engine's time and the timed clock stand, the grid takes
// no finger) and offers Resume, Retry and Leave; leaving is a loss and goes to the map.
TEST_F(BattleFlowTest, TheBattleMenuPausesAndOffersResumeRetryAndLeave) {
    srand48(11);
    ASSERT_TRUE(lua("local ui = require('luaScript/core/ui'); ui.closeAll(); require('luaScript/data/fight').start('101010103')"));
    FightLayer* battle = untilPlayersTurn();
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(battle->isTimedMode());  // the timed level: its clock runs in the player's turn
    stepFrames(5);
    ASSERT_TRUE(battle->isTimerRunning());
    Loop::instance().setTimeScale(2);  // the game speed the menu gives back
    tap(find("FightUI_layer", "btn_menu"));
    ASSERT_TRUE(isOpen("UI_FightMenu"));
    EXPECT_TRUE(battle->isPaused());
    EXPECT_EQ(Loop::instance().timeScale(), 0.0f);
    EXPECT_EQ(findNamed(Manage::getInstance(), EffLayer::kFlashName), nullptr)
        << "the menu button's flash does not stand white over the paused HUD";
    const int clock = battle->getScoreTime();
    EXPECT_TRUE(matchesGolden("battle_menu", drawNode(Manage::getInstance(), 640, 960, Rgba(0, 0, 0, 255))));
    const std::string health = UI_play::textOf(findWidget(find("FightUI_layer", "bottomLayer"), "label_health"));
    stepFrames(120);  // four seconds with the menu open
    EXPECT_EQ(battle->getScoreTime(), clock) << "the clock stands";
    EXPECT_EQ(battle->getRound(), 1);
    EXPECT_EQ(UI_play::textOf(findWidget(find("FightUI_layer", "bottomLayer"), "label_health")), health);
    // A hero of the back column, clear of the menu's buttons.
    Bead* hero = battle->getFightPlayerData(1)->getBeadAt(0, 0);
    ASSERT_NE(hero, nullptr);
    const Point onHero = hero->parent()->convertToWorldSpace(hero->position());
    ASSERT_LT(onHero.x, 130.0f);
    TouchDispatcher::instance().touchBegan(onHero);
    EXPECT_EQ(battle->getLinkState(), 0) << "no chain is drawn under the menu";
    TouchDispatcher::instance().touchEnded(onHero);
    tap(find("ALERT_layer", "Button_settings"));  // the settings over the menu, closed again
    ASSERT_TRUE(isOpen("UI_Set"));
    tap(find("ALERT_layer", "Button_music"));
    tap(find("ALERT_layer", "Button_music"));
    EXPECT_EQ(findNamed(Manage::getInstance(), EffLayer::kFlashName), nullptr) << "no flash stands white while paused";
    tap(find("ALERT_layer", "Button_close"));
    EXPECT_FALSE(isOpen("UI_Set"));
    EXPECT_TRUE(battle->isPaused());

    tap(find("ALERT_layer", "Button_resume"));
    EXPECT_FALSE(isOpen("UI_FightMenu"));
    EXPECT_FALSE(battle->isPaused());
    EXPECT_EQ(Loop::instance().timeScale(), 2.0f);
    stepFrames(3);
    EXPECT_GT(battle->getScoreTime(), clock) << "the clock goes on";

    tap(find("FightUI_layer", "btn_menu"));
    tap(find("ALERT_layer", "Button_retry"));
    EXPECT_FALSE(isOpen("UI_FightResult"));
    battle = untilPlayersTurn();
    ASSERT_NE(battle, nullptr) << "a new battle of the level";
    EXPECT_EQ(battle->getRound(), 1);
    EXPECT_FALSE(battle->isPaused());
    EXPECT_GT(Loop::instance().timeScale(), 0.0f);

    tap(find("FightUI_layer", "btn_menu"));
    tap(find("ALERT_layer", "Button_leave"));
    EXPECT_EQ(FightManage::getInstance()->getFightState(), FightManage::kStateLost);
    EXPECT_FALSE(isOpen("UI_FightResult"));
    EXPECT_TRUE(isOpen("UI_LevelMap"));
    EXPECT_EQ(layer("play_layer")->children().size(), 0u);
    EXPECT_EQ(Loop::instance().timeScale(), 1.0f);
    EXPECT_TRUE(luaTrue("require('luaScript/data/profile').stars('101010103') == 0")) << "a loss";
    EXPECT_FALSE(log.contains("LUA ERROR"));
}

// F5 while the battle's menu holds the game still: the title comes up on a running clock, and the
// back key reaches the new game's scripts once.
TEST_F(BattleFlowTest, ARestartDuringThePauseStartsAgainOnARunningClock) {
    openMapAndFight();
    ASSERT_NE(untilPlayersTurn(), nullptr);
    KeyDispatcher::instance().backPressed();
    ASSERT_TRUE(isOpen("UI_FightMenu"));
    ASSERT_EQ(Loop::instance().timeScale(), 0.0f);
    DirectStart::restart();
    stepFrames(8);
    host = LuaManage::sharedHD(false);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(Loop::instance().timeScale(), 1.0f);
    EXPECT_EQ(FightLayer::getInstance(false), nullptr);
    EXPECT_TRUE(isOpen("UI_Tamberlune"));
    ASSERT_TRUE(lua("local ui = require('luaScript/core/ui'); ui.closeAll(); ui.show('UI_Main')"));
    KeyDispatcher::instance().backPressed();
    EXPECT_TRUE(isOpen("UI_Tamberlune"));
    EXPECT_FALSE(isOpen("UI_Main"));
    EXPECT_EQ(KeyDispatcher::instance().backListenerCount(), 1u) << "the old scene's listener went with it";
}

// Escape goes back one screen on every screen, and in a battle opens (and closes) its menu.
TEST_F(BattleFlowTest, TheBackKeyGoesBackOneScreen) {
    struct Case {
        const char* what;
        const char* open;    // Lua that opens the screens
        const char* gone;    // the screen the key closes
        const char* shown;   // the screen then on top ("" for none expected)
    };
    const Case cases[] = {
        {"main menu", "ui.show('UI_Main')", "UI_Main", "UI_Tamberlune"},
        {"level map", "ui.show('UI_LevelMap')", "UI_LevelMap", "UI_Main"},
        {"squad", "ui.show('UI_Squad')", "UI_Squad", "UI_Main"},
        {"settings", "ui.show('UI_Main'); ui.show('UI_Set', {kind = 1}, 'ALERT_layer')", "UI_Set", "UI_Main"},
        {"dialog", "ui.show('UI_LevelMap'); require('luaScript/ui/dialogs').show('t', 'i')", "UI_CommonDialog", "UI_LevelMap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(lua(std::string("local ui = require('luaScript/core/ui'); ui.closeAll(); ") + c.open));
        ASSERT_TRUE(isOpen(c.gone));
        KeyDispatcher::instance().backPressed();
        EXPECT_FALSE(isOpen(c.gone));
        EXPECT_TRUE(isOpen(c.shown));
    }

    openMapAndFight();
    FightLayer* battle = untilPlayersTurn();
    ASSERT_NE(battle, nullptr);
    KeyDispatcher::instance().backPressed();
    EXPECT_TRUE(isOpen("UI_FightMenu"));
    EXPECT_TRUE(battle->isPaused());
    KeyDispatcher::instance().backPressed();
    EXPECT_FALSE(isOpen("UI_FightMenu"));
    EXPECT_FALSE(battle->isPaused());
    endBattle(false);
    KeyDispatcher::instance().backPressed();  // the result: on to the map
    EXPECT_FALSE(isOpen("UI_FightResult"));
    EXPECT_TRUE(isOpen("UI_LevelMap"));
    EXPECT_EQ(layer("play_layer")->children().size(), 0u);
    EXPECT_FALSE(log.contains("LUA ERROR"));
}

// The same game in the desktop window on an X server of the test's own: the real pointer and the
// real Escape key (xdotool) open the battle's menu, close it, Retry from it and from the result
// twice; each battle is a fresh one.
class BattleFlowWindowTest : public BattleFlowTest {
protected:
    void SetUp() override {
        if (const std::string why = window.start(); !why.empty()) {
            if (window.skipped()) GTEST_SKIP() << why;
            FAIL() << why;
        }
        BattleFlowTest::SetUp();
        ASSERT_TRUE(window.open("tamberlune flow test"));
    }
    void TearDown() override {
        window.close();
        BattleFlowTest::TearDown();
    }
    void send(const std::string& args) { window.send(args); }
    // A click of the real pointer on the middle of the widget.
    void click(UIWidget* w) {
        ASSERT_NE(w, nullptr);
        const Point at = w->convertToWorldSpace(Point(w->contentSize().width / 2, w->contentSize().height / 2));
        int wx = 0, wy = 0;
        ASSERT_TRUE(view.contentPosition(wx, wy));
        const int x = wx + static_cast<int>(std::lround(at.x)), y = wy + static_cast<int>(std::lround(960 - at.y));
        send("mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
        send("click 1");
    }
    FightLayer* windowedTurn(int maxFrames = 900) {
        for (int i = 0; i < maxFrames; ++i) {
            if (FightLayer* l = FightLayer::awaitingPlayersChain()) return l;
            view.run(1);
        }
        return nullptr;
    }
    void expectWindowedFreshBattle(const std::string& what) {
        SCOPED_TRACE(what);
        FightLayer* battle = windowedTurn();
        ASSERT_NE(battle, nullptr);
        EXPECT_EQ(layer("play_layer")->children().size(), 1u);
        EXPECT_EQ(layer("FightUI_layer")->children().size(), 1u);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_NE(battle->getFightPlayerData(1)->getBeadAt(r, c), nullptr);
        EXPECT_GE(battle->getEnemyDic()->count(), 1);
        EXPECT_EQ(battle->getRound(), 1);
        EXPECT_EQ(hudText("LabelBMFont_score"), "0");
        EXPECT_FALSE(log.contains("no free role"));
    }

    XWindow window;
    WindowView& view = window.view;
};

TEST_F(BattleFlowWindowTest, EscapeTheMenuAndRetryTwiceInTheWindow) {
    ASSERT_TRUE(lua("local ui = require('luaScript/core/ui'); ui.closeAll(); ui.show('UI_LevelMap')"));
    view.run(1);
    click(find("ui_layer", "Button_fight"));
    FightLayer* battle = windowedTurn();
    ASSERT_NE(battle, nullptr);
    send("key Escape");
    EXPECT_TRUE(isOpen("UI_FightMenu")) << "Escape in a battle opens its menu";
    EXPECT_TRUE(battle->isPaused());
    send("key Escape");
    EXPECT_FALSE(isOpen("UI_FightMenu"));
    EXPECT_FALSE(battle->isPaused());

    click(find("FightUI_layer", "btn_menu"));
    ASSERT_TRUE(isOpen("UI_FightMenu"));
    click(find("ALERT_layer", "Button_retry"));
    expectWindowedFreshBattle("retry from the menu");
    for (int i = 0; i < 2; ++i) {
        EventData::dispatchevent("lost");
        EventData::dispatchevent("fight_over");
        view.run(2);
        ASSERT_TRUE(isOpen("UI_FightResult"));
        click(find("ALERT_layer", "Button_retry"));
        expectWindowedFreshBattle("retry from the result " + std::to_string(i + 1));
    }
    EXPECT_FALSE(log.contains("LUA ERROR"));
}

}  // namespace
}  // namespace lune::test
