// Tutorial steps: their areas and paths, the touch filter, completing a step by its request, the
// hand's timing and the arrow's place, and pictures of a masked step (through the shipped guide
// script, with steps of the tests' own).
#include "tests/Classes/guide/GuideFixture.h"

#include <cmath>
#include <vector>

#include "Classes/app/GameConfig.h"
#include "Classes/combat/Bead.h"
#include "Classes/widgets/MyRect.h"
#include "engine/input/TouchListener.h"
#include "engine/loop/Actions.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "tests/Classes/effects/EffectsFixture.h"
#include "engine/render/Texture.h"

namespace lune::test {
namespace {

Rect rectAt(GuideData* g, int i) { return static_cast<MyRect*>(g->getRectArr()->getObjectAtIndex(i))->getRect(); }

class UI_GuideTest : public GuideFixture {
protected:
    // Counts the touches that reach the game below the guide (a layer in "FristLayer").
    void addProbe() {
        probe = Layer::create();
        layer("FristLayer")->addChild(probe);
        TouchListener* l = TouchListener::create();
        l->onBegan = [this](Touch*) {
            ++reached;
            return true;
        };
        TouchDispatcher::instance().addListener(l, probe);
    }
    Layer* probe = nullptr;
    int reached = 0;
};

TEST_F(UI_GuideTest, PathsAndAreasAreReadFromTheirTexts) {
    Ref<GuideData> g(GuideData::create());
    g->setGridInfo(1, "1_0,1_1,2_1");
    ASSERT_EQ(g->getNodeArr().size(), 3u);
    EXPECT_EQ(g->getNodeArr()[2], Point(2, 1));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g->checkInMyGuide(Point(1, 1), i), i == 1) << i;
    EXPECT_FALSE(g->checkInMyGuide(Point(1, 0), 3));  // past the path's end
    EXPECT_FALSE(g->checkInMyGuide(Point(1, 0), -1));

    g->setIntValueDic("relative", 1, true);
    g->setGridInfo(2, "300_200,100_400");
    ASSERT_EQ(g->getRectArr()->count(), 1);
    EXPECT_EQ(rectAt(g.get(), 0), Rect(100, 200, 200, 200));
    g->setGridInfo(7, "anything");
    EXPECT_EQ(rectAt(g.get(), 1), Rect(-1, -1, 1, 1));

    // Broken texts are logged and add nothing.
    log.clear();
    Ref<GuideData> bad(GuideData::create());
    bad->setGridInfo(1, "1_0,x,2,3_1");
    EXPECT_EQ(bad->getNodeArr().size(), 2u);
    bad->setGridInfo(2, "10_10");
    EXPECT_EQ(bad->getRectArr()->count(), 0);
    EXPECT_EQ(log.countContaining("is not"), 3u);
}

class TallWindowTest : public UI_GuideTest {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        buildRootScene(640, 1136);
    }
    void TearDown() override { AppFixture::TearDown(); }
};

TEST_F(TallWindowTest, AreasMoveUpOnATallWindow) {
    ASSERT_EQ(Stage::instance().viewport().designSize().height, 1136);
    struct Case {
        int relative;
        float y;
    };
    for (const Case c : {Case{1, 200}, Case{2, 200 + 176}, Case{0, 200 + 88}, Case{5, 200 + 88}}) {
        Ref<GuideData> g(GuideData::create());
        g->setIntValueDic("relative", c.relative, true);
        g->setGridInfo(2, "300_200,100_400");
        EXPECT_EQ(rectAt(g.get(), 0).origin.y, c.y) << c.relative;
    }
}

// The touch filter: where a touch lands decides whether the guide swallows it or the game gets it.
TEST_F(UI_GuideTest, TouchesInsideTheAreaPassAndOutsideAreSwallowed) {
    addProbe();
    struct Case {
        const char* step;
        Point at;
        bool reachesGame;
    };
    const char* area = "{ID = 1, type = 3, relative = 1, area = '100_200,300_400'}";
    const std::vector<Case> cases = {
        {area, {200, 300}, true},    // inside
        {area, {100, 200}, true},    // on the lower-left corner
        {area, {300, 400}, true},    // on the upper-right corner
        {area, {100, 300}, true},    // on the left edge
        {area, {99, 300}, false},    // just left of it
        {area, {301, 300}, false},   // just right
        {area, {200, 199}, false},   // just below
        {area, {200, 401}, false},   // just above
        {area, {600, 900}, false},   // far away
        {"{ID = 2, type = 5, relative = 1, area = '100_200,300_400'}", {200, 300}, false},  // tap anywhere
        {"{ID = 3, type = 3}", {200, 300}, false},                                     // no area: tap to go on
        {"{ID = 4, type = 3, guideType = 2, relative = 1, area = '100_200,300_400'}", {600, 900}, true},  // lets all through
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " at " + std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        setSteps(std::string("{") + c.step + ", {ID = 99, type = 3}}");
        UI_Guide::getInstance(true)->updataData();
        ASSERT_NE(shownGuide(), nullptr);
        EXPECT_EQ(!shownGuide()->claimsTouchAt(c.at), c.reachesGame);
        reached = 0;
        TouchDispatcher::instance().touchBegan(c.at);
        TouchDispatcher::instance().touchCancelled();
        EXPECT_EQ(reached, c.reachesGame ? 1 : 0);
        EXPECT_EQ(guideIndex(), 1);  // a touch in the filter's table completes nothing by itself
        UI_Guide::clearGuide();
        stepFrames(1);
    }
}

TEST_F(UI_GuideTest, AStepIsCompletedOnlyByItsRequestAndText) {
    struct Case {
        const char* step;
        int request;
        const char* text;
        bool completes;
    };
    const std::vector<Case> cases = {
        {"{ID = 1, type = 3, overRequest = 30}", 0, "", false},
        {"{ID = 1, type = 3, overRequest = 30}", 31, "", false},
        {"{ID = 1, type = 3, overRequest = 30}", 30, "", true},
        {"{ID = 1, type = 3, overRequest = 31}", 31, "any", true},
        {"{ID = 1, type = 3, overRequest = 7, s_overRequestValue = 'hero'}", 7, "other", false},
        {"{ID = 1, type = 3, overRequest = 7, s_overRequestValue = 'hero'}", 7, "hero", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " with " + std::to_string(c.request) + " '" + c.text + "'");
        setSteps(std::string("{") + c.step + ", {ID = 2, type = 3, trigger = 1}}");
        lua("UI_Guide_updataData()");
        lua(std::string("UI_Guide_nextGuide(") + std::to_string(c.request) + ", '" + c.text + "')");
        EXPECT_EQ(guideIndex(), c.completes ? 2 : 1);
        // The next step, waiting for the step before it, is on screen at once.
        if (c.completes) {
            ASSERT_NE(shownGuide(), nullptr);
            EXPECT_EQ(shownGuide()->getGuideData()->getIntValueDic("ID"), 2);
        }
        UI_Guide::clearGuide();
        stepFrames(1);
    }
    // The script side's check refuses a number of another kind.
    log.clear();
    lua("UI_Guide_nextGuide('x')");
    EXPECT_TRUE(log.contains("[LUA ERROR] arg0 is must to be int"));
}

TEST_F(UI_GuideTest, ReSetGuideMovesTheCutOutOnlyForTheAwaitedRequest) {
    setSteps("{{ID = 1, type = 3, overRequest = 30, relative = 1, area = '0_0,10_10'}}");
    lua("UI_Guide_updataData()");
    ASSERT_NE(shownGuide(), nullptr);
    lua("UI_Guide_reSetGuide(31, 200, 300, 100, 50, 0.5, 0.5)");
    EXPECT_EQ(rectAt(shownGuide()->getGuideData(), 0), Rect(0, 0, 10, 10));
    lua("UI_Guide_reSetGuide(30, 200, 300, 100, 50, 0.5, 0.5)");
    ASSERT_EQ(shownGuide()->getGuideData()->getRectArr()->count(), 1);
    EXPECT_EQ(rectAt(shownGuide()->getGuideData(), 0), Rect(150, 275, 100, 50));
    EXPECT_EQ(luaText("GuideManager_getNowGuideData():getRectArr():count()"), "1");
    EXPECT_EQ(luaText("UI_Guide_getInstance() ~= nil"), "true");
}

TEST_F(UI_GuideTest, TheHandSpeedsUpForLongPathsAndTheArrowPointsAtItsTarget) {
    const std::vector<std::pair<int, float>> moves = {{2, 0.5f}, {4, 0.5f}, {5, 0.5f}, {8, 4.0f / 7 * 0.3f + 0.2f}, {12, 0.2f}};
    for (const auto& [n, seconds] : moves) EXPECT_NEAR(UI_Guide::handMoveSeconds(n), seconds, 1e-5) << n;

    const Size win(640, 960), arrow(40, 60);
    // In the left quarter: the arrow to its right, pointing left.
    UI_Guide::ArrowPlace left = UI_Guide::arrowPlaceFor(Rect(20, 300, 100, 50), arrow, win, 0);
    EXPECT_EQ(left.position, Point(145, 385));
    EXPECT_LT(std::cos(left.angle), 0);
    // In the right quarter: to its left, pointing right.
    UI_Guide::ArrowPlace right = UI_Guide::arrowPlaceFor(Rect(500, 300, 100, 50), arrow, win, 0);
    EXPECT_EQ(right.position.x, 475);
    EXPECT_GT(std::cos(right.angle), 0);
    // In the middle, near the top or with "arrowPos" 2: below it, pointing up.
    UI_Guide::ArrowPlace top = UI_Guide::arrowPlaceFor(Rect(270, 800, 100, 50), arrow, win, 0);
    EXPECT_EQ(top.position, Point(320, 765));
    EXPECT_NEAR(top.rotation, -90, 1e-3);
    EXPECT_EQ(UI_Guide::arrowPlaceFor(Rect(270, 300, 100, 50), arrow, win, 2).position.y, 265);
}

// A picture step shows the dim screen and its picture, takes every touch, and a tap goes on.
TEST_F(UI_GuideTest, APictureStepIsTappedAway) {
    setSteps("{{ID = 1, type = 1, s_guidePicName = 'missing_picture.png'}, {ID = 2, type = 3, trigger = 1}}");
    lua("UI_Guide_updataData()");
    ASSERT_NE(shownGuide(), nullptr);
    EXPECT_EQ(shownGuide()->children().size(), 2u);  // the dim sprite and the picture, no tips holder
    EXPECT_TRUE(shownGuide()->claimsTouchAt({10, 10}));
    tap({10, 10});
    EXPECT_EQ(guideIndex(), 2);
}

TEST_F(UI_GuideTest, NothingShowsWithTheTutorialSwitchedOff) {
    setSteps("{{ID = 1, type = 3}}");
    Debug_haveGuide = false;
    UI_Guide::getInstance(true)->updataData();
    EXPECT_EQ(shownGuide(), nullptr);
    // Nor does the first launch start the tutorial battle.
    lua("require('luaScript/data/guide').begun = false");
    EXPECT_EQ(luaText("require('luaScript/data/guide').begin()"), "false");
    Debug_haveGuide = true;
    EXPECT_EQ(luaText("require('luaScript/data/guide').begin()"), "true");
    UI_Guide::getInstance(true)->updataData();
    EXPECT_NE(shownGuide(), nullptr);
}

TEST_F(UI_GuideTest, AStepThatAsksForThePauseHoldsTheBattleUntilItGoes) {
    Node* n = Node::create();
    layer("play_layer")->addChild(n);
    int ticks = 0;
    n->runAction(act::forever(act::sequence({act::wait(0.01f), act::call([&ticks] { ++ticks; })})));
    setSteps("{{ID = 1, type = 3, allTiaojianType = 6}, {ID = 2, type = 3, trigger = 1}}");
    lua("UI_Guide_updataData()");
    stepFrames(3);
    EXPECT_EQ(ticks, 0);
    // The next step does not ask for it: the battle goes on.
    lua("UI_Guide_nextGuide(0, '')");
    stepFrames(3);
    EXPECT_GT(ticks, 0);
}

TEST_F(UI_GuideTest, ATimedBlockSwallowsEveryTouchForItsTime) {
    addProbe();
    setSteps("{{ID = 1, type = 3, guideType = 2, chixuTime = 500}}");
    lua("UI_Guide_updataData()");
    TouchDispatcher::instance().touchBegan({320, 480});
    TouchDispatcher::instance().touchCancelled();
    EXPECT_EQ(reached, 0);
    stepFrames(20);  // 0.67 s
    TouchDispatcher::instance().touchBegan({320, 480});
    TouchDispatcher::instance().touchCancelled();
    EXPECT_EQ(reached, 1);
}

// Pictures: a masked step with its cut-out and hand, and an arrow with its bubble (the tests'
// golden pictures; regenerate with TAMBERLUNE_UPDATE_GOLDEN=1 and look at them).
TEST_F(UI_GuideTest, MaskedStepWithItsCutOutAndHandPicture) {
    setSteps("{{ID = 1, type = 3, path = '2_1'}}");
    lua("UI_Guide_updataData()");
    UI_Guide* g = shownGuide();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->getGuideData()->getRectArr()->count(), 1);
    const Rect cut = rectAt(g->getGuideData(), 0);
    const Point c = Bead::getPosByNode(2, 1, 1);
    EXPECT_EQ(cut, Rect(c.x - gridWidth / 2, c.y - gridHeight / 2, gridWidth, gridHeight));
    Node* hand = g->getChildByTag(UI_Guide::kTagHand);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->position(), Point(cut.midX(), cut.midY()));
    // Under the mask a light grey screen: dimmed outside the cut-out, untouched inside it.
    Node* root = Node::create();
    Image grey(640, 960);
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 640; ++x) grey.setColor(x, y, Rgba(200, 200, 200, 255));
    Sprite* back = Sprite::createWithTexture(Texture::create(grey));
    back->setAnchorPoint({0, 0});
    root->addChild(back);
    Ref<Node> keep(g);
    Node* was = g->parent();
    g->removeFromParent(false);
    root->addChild(g);
    const Image frame = drawNode(root, 640, 960, Rgba(0, 0, 0, 255));
    root->removeChild(g, false);
    was->addChild(g, UI_Guide::kZOrder);
    const Rgba inside = frame.colorAt(static_cast<int>(cut.minX()) + 5, 960 - static_cast<int>(cut.minY()) - 5);
    const Rgba outside = frame.colorAt(20, 20);
    EXPECT_EQ(inside, Rgba(200, 200, 200, 255));
    EXPECT_LT(outside.r, 80);
    EXPECT_TRUE(matchesGolden("guide_masked_step", frame));
}

TEST_F(UI_GuideTest, ArrowAndBubblePicture) {
    setSteps(R"({{ID = 1, type = 3, relative = 1, area = '40_600,140_660', s_tips = "Tap <font color='ffd54f'>here</> to go on"}})");
    lua("UI_Guide_updataData()");
    UI_Guide* g = shownGuide();
    ASSERT_NE(g, nullptr);
    stepFrames(1);
    const Image frame = drawNode(layer("ThirdLayer"), 640, 960, Rgba(60, 60, 60, 255));
    EXPECT_TRUE(matchesGolden("guide_arrow_bubble", frame));
}

}  // namespace
}  // namespace lune::test
