// The tutorial battle of the shipped content: its guided chains, its talk dialogs, played to its end
// by the battle runner with touches along the guide (twice in one process: the second time the
// tutorial is over), the talk dialog stepped through by touches, and broken guide data.
#include "tests/Classes/guide/GuideFixture.h"

#include <vector>

#include "Classes/app/Manage.h"
#include "Classes/battle/FightRunner.h"
#include "Classes/battle/UI_play.h"
#include "Classes/combat/Bead.h"
#include "Classes/battle/FightPlayerData.h"
#include "Classes/effects/EffUtil.h"
#include "engine/render/ShaderProgram.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/models/PlayerModel.h"
#include "Classes/models/RoleModel.h"
#include "Classes/widgets/MyRect.h"
#include "engine/ui/Widgets.h"

namespace lune::test {
namespace {

constexpr const char* kTutorialLevel = "101010000";

class TutorialBattleTest : public GuideFixture {
protected:
    void SetUp() override {
        GuideFixture::SetUp();
        if (!PlayerControl::getInstance()->getPlayer()) PlayerControl::getInstance()->setPlayerInfo();
        lua("require('luaScript/data/profile').applySquad()");
    }
    // Starts the tutorial level as the runner does and steps until the step of that ID shows.
    void startTutorial() {
        bool started = false;
        ASSERT_TRUE(LuaManage::sharedHD(false)->cppCallLuaFun("Runner_startBattle", "%s%:%b", kTutorialLevel, &started));
        ASSERT_TRUE(started);
    }
    bool untilStep(int id, int maxFrames = 900) {
        for (int i = 0; i < maxFrames; ++i) {
            UI_Guide* g = shownGuide();
            if (g && g->getGuideData() && g->getGuideData()->getIntValueDic("ID") == id) return true;
            stepFrames(1);
        }
        return false;
    }
    static Point cell(int row, int col) {
        FightLayer* battle = FightLayer::getInstance(false);
        return battle->convertToWorldSpace(Bead::getPosByNode(row, col, 1));
    }
    static void drag(const std::vector<Point>& points) {
        TouchDispatcher& t = TouchDispatcher::instance();
        t.touchBegan(points.front());
        for (std::size_t i = 1; i < points.size(); ++i) t.touchMoved(points[i]);
        t.touchEnded(points.back());
    }
    static int greyBeads() {
        int n = 0;
        for (const auto& node : EffUtil::grayNodes()) n += dynamic_cast<Bead*>(node.get()) ? 1 : 0;
        return n;
    }
    int squadSize() {
        LuaDictionary* squad = PlayerControl::getInstance()->getPlayer()->getHuobanInfo();
        return squad ? squad->count() : 0;
    }
};

TEST_F(TutorialBattleTest, AGuidedChainAcceptsOnlyTheGuidedPath) {
    shippedTutorial();
    startTutorial();
    ASSERT_TRUE(untilStep(1));
    EXPECT_EQ(FightManage::getInstance()->getEnterType(), FightManage::kEnterTutorial);
    // The tutorial's own line-up stands in for the player's squad.
    EXPECT_EQ(squadSize(), 16);
    stepFrames(25);  // the step blocks touches for 0.6 s
    tap({320, 480});
    ASSERT_TRUE(untilStep(2, 5));
    FightLayer* battle = FightLayer::getInstance(false);
    ASSERT_NE(battle, nullptr);
    ASSERT_EQ(FightLayer::awaitingPlayersChain(), battle);
    UI_Guide* guide = shownGuide();
    ASSERT_NE(guide->getChildByTag(UI_Guide::kTagHand), nullptr);
    // The path's beads stand out, the others are grey, and none of them joins the grey registry
    // (which would keep it after it leaves the grid).
    ShaderProgram* grey = ProgramCache::instance().programForKey(EffUtil::kGrayName);
    ASSERT_NE(grey, nullptr);
    FightPlayerData* side = battle->getFightPlayerData(1);
    EXPECT_EQ(side->getBeadAt(2, 2)->getRoleSprite()->program(), grey);
    EXPECT_NE(side->getBeadAt(1, 1)->getRoleSprite()->program(), grey);
    EXPECT_EQ(greyBeads(), 0);

    struct Try {
        const char* what;
        std::vector<Point> points;
        int chainWhileDrawn;
        bool reachesBattle;
    };
    const std::vector<Try> wrong = {
        {"leaves the path", {cell(1, 0), cell(2, 0), cell(2, 1)}, 1, true},
        {"starts off the path (the guide swallows it)", {cell(2, 2), cell(2, 1)}, 0, false},
        {"stops short", {cell(1, 0), cell(1, 1)}, 2, true},
        {"goes the wrong way: only the path's first cell starts it", {cell(1, 2), cell(1, 1), cell(1, 0)}, 1, true},
    };
    for (const Try& t : wrong) {
        SCOPED_TRACE(t.what);
        TouchDispatcher::instance().touchBegan(t.points.front());
        for (std::size_t i = 1; i < t.points.size(); ++i) TouchDispatcher::instance().touchMoved(t.points[i]);
        EXPECT_EQ(battle->getLinkArr()->count(), t.chainWhileDrawn);
        // The hand hides while a finger draws.
        EXPECT_EQ(guide->getChildByTag(UI_Guide::kTagHand)->isVisible(), !t.reachesBattle);
        TouchDispatcher::instance().touchEnded(t.points.back());
        EXPECT_TRUE(guide->getChildByTag(UI_Guide::kTagHand)->isVisible());
        EXPECT_EQ(guideIndex(), 2);  // the step still waits
        EXPECT_EQ(battle->getChainLength(), 0);  // nothing attacked
        EXPECT_EQ(battle->getLinkState(), 0);
        stepFrames(2);
    }
    drag({cell(1, 0), cell(1, 1), cell(1, 2)});
    EXPECT_EQ(battle->getChainLength(), 3);
    EXPECT_EQ(guideIndex(), 3);
    EXPECT_EQ(shownGuide(), nullptr);  // the next step waits for the next round
}

TEST_F(TutorialBattleTest, TheRunnerPlaysTheTutorialToItsEndAndALaterBattleHasNone) {
    const int before = squadSize();
    ASSERT_GT(before, 0);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first launch" : "later launch");
        if (run == 0) shippedTutorial();
        log.clear();
        FightRunner::Options o;
        o.level = kTutorialLevel;
        o.autoPlay = true;
        FightRunner::Summary s;
        std::string reason;
        ASSERT_EQ(FightRunner::run(o, s, reason), FightRunner::kEnded) << reason;
        EXPECT_EQ(s.result, "won");
        EXPECT_EQ(s.waves, 2);
        if (run == 0) {
            // Chains, the skill tip opened (request 30) and its skill used (31), the last talk.
            for (const char* shown : {"guide info : 1,1", "guide info : 2,2", "guide info : 3,3", "guide info : 4,4",
                                      "guide info : 5,5", "guide info : 6,6"})
                EXPECT_TRUE(log.contains(shown)) << shown;
            EXPECT_EQ(FightManage::getInstance()->getEnterType(), FightManage::kEnterTutorial);
        } else {
            EXPECT_FALSE(log.contains("guide info"));
            EXPECT_EQ(FightManage::getInstance()->getEnterType(), FightManage::kEnterLevel);
        }
        EXPECT_FALSE(log.contains("[LUA ERROR] guide"));
        EXPECT_FALSE(log.contains("the tutorial ends"));
        EXPECT_TRUE(guideDone());
        EXPECT_EQ(luaText("Store_getString('guide_done', '')"), "1");
        EXPECT_EQ(shownGuide(), nullptr);
        // The player's own squad is back once the battle has gone, and no bead the hints greyed is
        // kept by the grey registry.
        stepFrames(2);
        EXPECT_EQ(squadSize(), before);
        EXPECT_EQ(greyBeads(), 0);
    }
}

TEST_F(TutorialBattleTest, TheTalkDialogIsSteppedThroughByTouchesToItsLastLine) {
    RoleModel* leader = dynamic_cast<RoleModel*>(PlayerControl::getInstance()->getPlayer()->getHuobanInfo()->objectForKey(std::string("1")));
    ASSERT_NE(leader, nullptr);
    setSteps(R"({
        {ID = 1, type = 0, talkerPos = 1, talkPos = 3, s_talker = 'leader', s_talkPic = 'leader', s_talk = 'guide_talk_1'},
        {ID = 2, type = 0, trigger = 1, talkerPos = 2, talkPos = 2, s_talker = 'monster_wolf', s_talkPic = 'guaiwu_30001', s_talk = 'guide_talk_2'},
        {ID = 3, type = 0, trigger = 1, talkerPos = 1, talkPos = 0, s_talker = '', s_talk = 'guide_talk_4'},
    })");
    lua("UI_Guide_updataData()");
    struct Line {
        const char* key;
        bool right;
        std::string name;
        float y;
    };
    const std::vector<Line> lines = {
        {"guide_talk_1", false, leader->getShowName(), 960 - 330 - 20},
        {"guide_talk_2", true, "Wolf", 960 * 0.5f - 100},
        {"guide_talk_4", false, " ", 0},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        SCOPED_TRACE(l.key);
        UI_talkInfo* talk = UI_talkInfo::getInstance(false);
        ASSERT_NE(talk, nullptr);
        ASSERT_TRUE(talk->isShown());
        UIWidget* tree = talk->getTalkWidget();
        ASSERT_NE(tree, nullptr);
        EXPECT_TRUE(tree->isVisible());
        EXPECT_EQ(tree->position().y, l.y);
        EXPECT_EQ(tree->findWidgetByName("Panel_left")->isVisible(), !l.right);
        EXPECT_EQ(tree->findWidgetByName("Panel_right")->isVisible(), l.right);
        for (const char* label : {"Label_info_1", "Label_info_2"})
            EXPECT_EQ(static_cast<UILabel*>(tree->findWidgetByName(label))->text(), luaText(std::string("require('luaScript/core/texts').get('") + l.key + "')"));
        for (const char* label : {"Label_name_1", "Label_name_2"})
            EXPECT_EQ(static_cast<UILabel*>(tree->findWidgetByName(label))->text(), l.name);
        // An animated portrait stands on the speaker's side.
        UIWidget* portrait = tree->findWidgetByName(l.right ? "view_role_2" : "view_role_1");
        EXPECT_EQ(portrait->getChildByTag(UI_talkInfo::kTagRole) != nullptr, i < 2);
        EXPECT_EQ(guideIndex(), static_cast<int>(i) + 1);
        tap({320, 480});
        stepFrames(1);
    }
    EXPECT_TRUE(guideDone());
    EXPECT_EQ(shownGuide(), nullptr);
    UI_talkInfo* talk = UI_talkInfo::getInstance(false);
    EXPECT_TRUE(talk == nullptr || !talk->isShown());
    EXPECT_EQ(layer("uieff_layer2")->children().size(), 0u);  // nothing left masking the screen
}

TEST_F(TutorialBattleTest, ATalkOverOneAreaIsCompletedByATapInsideIt) {
    struct Case {
        const char* extra;
        Point at;
        bool completes;
    };
    const std::vector<Case> cases = {
        {"", {200, 300}, true},                 // inside the area
        {"", {500, 800}, false},                // outside: swallowed by the guide
        {"finishType = 1,", {200, 300}, false}, // the dialog does not complete it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extra) + std::to_string(c.at.x));
        setSteps(std::string("{{ID = 1, type = 3, relative = 1, area = '100_200,300_400', ") + c.extra +
                 " s_talk = 'guide_talk_1'}, {ID = 2, type = 3}}");
        lua("UI_Guide_updataData()");
        ASSERT_TRUE(UI_talkInfo::getInstance(false)->isShown());
        // The dialog's mask leaves the area open.
        EXPECT_EQ(UI_talkInfo::getInstance(false)->getMaskHolder()->children().size(), 1u);
        tap(c.at);
        EXPECT_EQ(guideIndex(), c.completes ? 2 : 1);
        UI_Guide::clearGuide();
        stepFrames(1);
    }
}

// Broken guide data: logged, the tutorial ends, the battle goes on and nothing stays masked.
TEST_F(TutorialBattleTest, BrokenGuideDataEndsTheTutorialAndTheBattleGoesOn) {
    struct Case {
        const char* step;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"{ID = 1, uiNameIndex = 3, trigger = 3, type = 3, path = '5_0,1_1'}", "names the cell 5_0, which is off the grid"},
        {"{ID = 1, uiNameIndex = 3, trigger = 3, type = 8, path = '3_0'}", "points at enemy slot 4, which is empty"},
        {"{ID = 1, uiNameIndex = 3, trigger = 3, type = 3, path = '1_0,3_2'}", "asks for a chain that cannot go on at 3_2"},
        {"{ID = 1, uiNameIndex = 3, trigger = 3, type = 3, overRequest = 30, widget = {layer = 'FightUI_layer', name = 'role_head_99'}}",
         "points at role_head_99, which is not on screen"},
        {"{ID = 1, uiNameIndex = 3, trigger = 3, type = 3, path = '1_0,1_1', fightColor = -1, s_talk = 'guide_talk_2'}, "
         "{ID = 2, uiNameIndex = 3, trigger = 4, type = 3, path = '1_1,x_y'}", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        setSteps(std::string("{") + c.step + "}");
        lua("require('luaScript/data/guide').begun = false");
        log.clear();
        FightRunner::Options o;
        o.level = kTutorialLevel;
        o.autoPlay = true;
        o.stallSeconds = 120;
        FightRunner::Summary s;
        std::string reason;
        ASSERT_EQ(FightRunner::run(o, s, reason), FightRunner::kEnded) << reason;
        EXPECT_TRUE(s.result == "won" || s.result == "lost");
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
            EXPECT_EQ(log.countContaining("the tutorial ends"), 1u);  // once, not again from what it sets off
        }
        EXPECT_FALSE(log.contains("LUA ERROR: "));  // no script error on the way
        EXPECT_TRUE(guideDone());
        EXPECT_EQ(shownGuide(), nullptr);
        stepFrames(2);
    }
    // A jump to a step that is not there ends the tutorial too.
    setSteps("{{ID = 1, type = 0}}");
    log.clear();
    lua("GuideDataModel_nextGuide(42)");
    EXPECT_TRUE(log.contains("guide: no step 42; the tutorial ends"));
    EXPECT_TRUE(guideDone());
}

// Teardown takes the talk dialog and the guide's layer away with everything else, in a battle whose
// step pauses it.
TEST_F(TutorialBattleTest, TeardownTakesTheTutorialAndItsTalkAway) {
    setSteps("{{ID = 1, type = 3, allTiaojianType = 6, s_talk = 'guide_talk_1'}}");
    lua("UI_Guide_updataData()");
    ASSERT_NE(shownGuide(), nullptr);
    ASSERT_TRUE(UI_talkInfo::getInstance(false)->isShown());
    Manage::deleteGame();
    stepFrames(1);
    EXPECT_EQ(UI_Guide::getInstance(false), nullptr);
    EXPECT_EQ(UI_talkInfo::getInstance(false), nullptr);
    EXPECT_EQ(LuaManage::sharedHD(false), nullptr);
}

}  // namespace
}  // namespace lune::test
