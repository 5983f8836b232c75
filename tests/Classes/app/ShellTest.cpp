#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/app/AppDelegate.h"
#include "Classes/net/GameInfo.h"
#include "Classes/app/BlockLayer.h"
#include "Classes/app/GameConfig.h"
#include "Classes/app/InstanceBasic.h"
#include "Classes/app/LayerManage.h"
#include "Classes/effects/EffUtil.h"
#include "Classes/script/LuaManage.h"
#include "Classes/app/Manage.h"
#include "engine/audio/Audio.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/loop/Loop.h"
#include "engine/render/Image.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "engine/scene/TextLabel.h"
#include "engine/script/ScriptEngine.h"
#include "tests/support/AppFixture.h"

#include <cmath>

using lune::test::AppFixture;

// A plain TEST without the fixture, since the choice is a static function of the screen size
// alone. The width is 640 in each case; only the height and the policy depend on the shape.
TEST(DesignResolutionTest, PicksShowAllOrExactFitByAspect) {
    struct Case {
        float w, h;
        float designHeight;
        lune::FitPolicy policy;
    };
    // With an exact fit the height follows the screen: 720 x 1280 gives 1280 x 640 / 720 =
    // 1137.78. The last two rows sit on either side of the limit: 740 x 100 equals 500 x 148,
    // which is not below it and gives 740 x 640 / 500 = 947.2, while 739 falls below and keeps 960
    // with borders.
    const Case cases[] = {
        {768, 1024, 960, lune::FitPolicy::ShowAll},                 // 1.33: borders
        {640, 960, 960, lune::FitPolicy::ExactFit},                 // 1.5: stretched, already 640 wide
        {720, 1280, 1280.0f * 640 / 720, lune::FitPolicy::ExactFit},  // 1.78
        {500, 740, 947.2f, lune::FitPolicy::ExactFit},              // exactly 1.48: second branch
        {500, 739, 960, lune::FitPolicy::ShowAll},                  // just under 1.48
    };
    for (const Case& c : cases) {
        const auto choice = AppDelegate::chooseDesignResolution({c.w, c.h});
        // The ratio 1.48 written as a product, which keeps the border case exact where a division
        // could round. It checks the table above against the rule, so a mistyped row is told apart
        // from a wrong choice.
        const bool expectShowAll = c.h * 100 < c.w * 148;
        ASSERT_EQ(expectShowAll, c.policy == lune::FitPolicy::ShowAll) << c.w << "x" << c.h;
        EXPECT_EQ(choice.size.width, 640.0f) << c.w << "x" << c.h;
        EXPECT_NEAR(choice.size.height, c.designHeight, 1e-3) << c.w << "x" << c.h;
        EXPECT_EQ(choice.policy, c.policy) << c.w << "x" << c.h;
    }
}

class ShellTest : public AppFixture {};

TEST_F(ShellTest, ConstructionSeedsTheGeneratorEveryDrawUses) {
    // Another seed first, so that a constructor that failed to seed would give a different
    // sequence. The generator is process-wide, which is why the four draws are kept before it is
    // seeded again for comparison.
    srand48(1);
    AppDelegate seeded(4242);
    std::vector<long> got;
    for (int i = 0; i < 4; ++i) got.push_back(lrand48());
    srand48(4242);
    for (long v : got) EXPECT_EQ(v, lrand48());
    EXPECT_EQ(seeded.seed(), 4242);
}

TEST_F(ShellTest, LaunchSetsFrameRateAndDesignResolution) {
    buildRootScene(720, 1280);
    EXPECT_FLOAT_EQ(lune::Loop::instance().frameInterval(), 1.0f / 30.0f);
    const lune::Viewport& vp = lune::Stage::instance().viewport();
    EXPECT_EQ(vp.policy(), lune::FitPolicy::ExactFit);
    EXPECT_NEAR(vp.designSize().height, 1137.78f, 0.01f);
    EXPECT_EQ(lune::Stage::instance().runningScene(), Manage::getInstance());
}

TEST_F(ShellTest, LayerLookupNamesAndTree) {
    buildRootScene();
    LayerManage* lm = LayerManage::getInstance(false);
    ASSERT_NE(lm, nullptr);
    // The lookup name and the node's own name are separate: "play_layer" finds the node called
    // "PLAY_layer", and "bg_layer" one called "BottomLayer".
    struct Case {
        const char* lookup;
        const char* node;
        const char* parent;  // nullptr: the scene
    };
    const Case cases[] = {
        {"bg_layer", "BottomLayer", nullptr},          {"FristLayer", "FristLayer", nullptr},
        {"play_layer", "PLAY_layer", "FristLayer"},    {"eff_layer", "EFF_layer", "FristLayer"},
        {"FightUI_layer", "FightUI_layer", "FristLayer"}, {"FightUIEff_layer", "FightUIEff_layer", "FristLayer"},
        {"SecondLayer", "SecondLayer", nullptr},       {"home_layer", "HOME_layer", "SecondLayer"},
        {"uim_layer", "UIM_layer", "SecondLayer"},     {"ui_layer", "UI_layer", "SecondLayer"},
        {"ThirdLayer", "ThirdLayer", nullptr},         {"ALERT_layer", "ALERT_layer", "ThirdLayer"},
        {"uieff_layer", "UIEFF_layer", "ThirdLayer"},  {"uieff_layer2", "UIEFF_layer_2", "ThirdLayer"},
        {"TopLayer", "TopLayer", nullptr},             {"UITOP_layer", "UITOP_layer", "TopLayer"},
    };
    for (const Case& c : cases) {
        LayerBase* layer = lm->getLayerByName(c.lookup);
        ASSERT_NE(layer, nullptr) << c.lookup;
        EXPECT_EQ(layer->name(), c.node);
        EXPECT_EQ(layer->getLayerName(), c.node);
        if (c.parent) {
            EXPECT_EQ(layer->parent()->name(), c.parent) << c.lookup;
        } else {
            EXPECT_EQ(layer->parent(), Manage::getInstance()) << c.lookup;
        }
    }
    // The lookup is exact. A node's own name, an empty name and a trailing blank all give null, so
    // a caller with a mistyped name gets no layer at all.
    for (const char* bad : {"PLAY_layer", "EFF_layer", "UI_layer", "", "ui_layer "}) {
        EXPECT_EQ(lm->getLayerByName(bad), nullptr) << bad;
    }
    EXPECT_TRUE(log.lines().empty() || !log.contains("Layer"));

    // Drawing order is the order of addition.
    const auto& top = Manage::getInstance()->children();
    std::vector<std::string> names;
    for (lune::Node* n : top) names.push_back(n->name());
    EXPECT_EQ(names, (std::vector<std::string>{"BottomLayer", "FristLayer", "SecondLayer", "ThirdLayer", "TopLayer"}));

    // The background layer is a child of the scene but not a container, hence four here against
    // five above. Each container starts at the origin corner and covers the full design size, so
    // positions in different containers can be compared directly.
    lune::Array* containers = lm->getContainerArr();
    ASSERT_EQ(containers->count(), 4u);
    const char* order[] = {"FristLayer", "SecondLayer", "ThirdLayer", "TopLayer"};
    for (std::size_t i = 0; i < 4; ++i) {
        auto* c = static_cast<lune::Node*>(containers->objectAt(i));
        EXPECT_EQ(c->name(), order[i]);
        EXPECT_EQ(c->anchorPoint(), lune::Point(0, 0));
        EXPECT_EQ(c->contentSize(), lune::Size(640, 960));
    }
    EXPECT_EQ(lm->getLayerByName("bg_layer")->contentSize(), lune::Size(640, 960));
}

namespace {

// Points at a vector on the running test's stack, so the test sets it back to null before that
// vector goes; otherwise a later Single would write into dead memory. While it is null, deletions
// go unrecorded.
std::vector<int>* g_deleted = nullptr;

// Writes its number down when it is destroyed. The base constructor enters it in the registry, so
// the tests can make one with a bare new and leave its lifetime to the registry.
class Single : public InstanceBasic {
public:
    explicit Single(int n) : n_(n) {}
    ~Single() override {
        if (g_deleted) g_deleted->push_back(n_);
    }

private:
    int n_;
};

}  // namespace

TEST_F(ShellTest, TeardownDeletesSingletonsNewestFirst) {
    buildRootScene();
    std::vector<int> deleted;
    g_deleted = &deleted;
    // GameInfo and LayerManage were made first by the root scene.
    new Single(1);
    new Single(2);
    new Single(3);
    EXPECT_EQ(InstanceBasic::getInstanceArr()->count(), 5u);
    EXPECT_NE(GameInfo::current(), nullptr);
    Manage::deleteGame();
    g_deleted = nullptr;
    EXPECT_EQ(deleted, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(LayerManage::getInstance(false), nullptr);
    EXPECT_EQ(GameInfo::current(), nullptr);
    // A singleton made after teardown gets a fresh registry instead of a dangling one.
    auto* late = new Single(4);
    EXPECT_EQ(InstanceBasic::getInstanceArr()->count(), 1u);
    late->deleteMe(nullptr);
    EXPECT_EQ(InstanceBasic::getInstanceArr()->count(), 0u);
}

TEST_F(ShellTest, DeleteMeKeepsObjectWhileOthersHoldIt) {
    std::vector<int> deleted;
    g_deleted = &deleted;
    auto* s = new Single(9);
    s->retain();  // someone else holds it
    // deleteMe() takes the object out of the registry at once but gives up only the registry's own
    // reference. The destructor runs at the release() below, when the last holder lets go.
    s->deleteMe(nullptr);
    EXPECT_TRUE(deleted.empty());
    EXPECT_FALSE(InstanceBasic::getInstanceArr()->contains(s));
    s->release();
    EXPECT_EQ(deleted, (std::vector<int>{9}));
    g_deleted = nullptr;
}

TEST_F(ShellTest, LoaderTakesOverAfterTwoTenthsOfASecond) {
    int calls = 0;
    int frameOfCall = -1;
    int frame = 0;
    // Set before the scene is built, so that it is there when the countdown ends. It refers to
    // locals of this test and so is cleared again before they go out of scope.
    Manage::setLoaderEntry([&] {
        ++calls;
        frameOfCall = frame;
    });
    buildRootScene();
    // Counts in the outer variable, because the entry reads it to note the frame in which it was
    // called. Running on to frame 10 also shows that it is called once and not on each frame after
    // the sixth.
    for (frame = 1; frame <= 10; ++frame) stepFrames(1);
    Manage::setLoaderEntry(nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(frameOfCall, 6);  // 0.2 s at 30 frames per second
}

TEST_F(ShellTest, BackgroundStopsTheLoopAndForegroundRestartsIt) {
    buildRootScene();
    lune::Audio::instance().playMusic("sound/music/home.mp3", true);
    lune::Loop& loop = lune::Loop::instance();
    const auto before = loop.frameCount();
    app->onEnteredBackground();
    EXPECT_FALSE(loop.isAnimating());
    EXPECT_TRUE(lune::Audio::instance().isMusicPaused());
    // Stepping while the loop is stopped must not count: the five frames here are lost and not
    // made up later, so the final count is five above the start and not ten.
    stepFrames(5);
    EXPECT_EQ(loop.frameCount(), before);
    app->onWillEnterForeground();
    EXPECT_TRUE(loop.isAnimating());
    EXPECT_FALSE(lune::Audio::instance().isMusicPaused());
    stepFrames(5);
    EXPECT_EQ(loop.frameCount(), before + 5);
}

TEST_F(ShellTest, ForegroundRebuildsTheShadersTheLostContextTook) {
    buildRootScene();
    lune::Sprite* grey = lune::Sprite::createWithTexture(lune::Texture::create(lune::Image(4, 4)));
    EffUtil::garyView(grey, true);
    ASSERT_NE(grey->program(), nullptr);
    app->onEnteredBackground();
    // Stands for a graphics context taken away while in the background. The sprite keeps its
    // program object, which is only no longer linked, so it must be linked again in place for
    // sprites already on screen to go on working.
    lune::ProgramCache::instance().loseContext();
    EXPECT_FALSE(grey->program()->isLinked());
    app->onWillEnterForeground();
    EXPECT_TRUE(grey->program()->isLinked());
    EffUtil::garyView(grey, false);
    EffUtil::resetForTests();
    lune::ProgramCache::instance().reset();
}

TEST_F(ShellTest, DestructionDropsTheScriptHostWithTheScriptEngine) {
    buildRootScene();
    LuaManage* host = LuaManage::sharedHD(true);
    ASSERT_NE(host, nullptr);
    ASSERT_NE(lune::ScriptEngine::current(), nullptr);
    // Destroys the application while the fixture lives on. Reading with false and current()
    // afterwards only looks; sharedHD(true) or instance() would make a new one and hide a
    // leftover.
    app.reset();
    EXPECT_EQ(LuaManage::sharedHD(false), nullptr);
    EXPECT_EQ(lune::ScriptEngine::current(), nullptr);
    // Without a host, an engine made by someone else goes as well.
    lune::ScriptEngine::instance();
    app = std::make_unique<AppDelegate>(kSeed);
    app.reset();
    EXPECT_EQ(lune::ScriptEngine::current(), nullptr);
}

TEST_F(ShellTest, BlockLayerSwallowsEveryTouchWhileOnScreen) {
    buildRootScene();
    LayerManage* lm = LayerManage::getInstance(false);
    int below = 0;
    lune::TouchListener* l = lune::TouchListener::create();
    l->onBegan = [&](lune::Touch*) {
        ++below;
        return true;
    };
    // The listener is tied to a node in the tree, so its turn depends on where that node lies: in
    // ui_layer, below the layer the block is put into. A bare node is enough, as the touch is not
    // tested against its size.
    lm->getLayerByName("ui_layer")->addChild(lune::Node::create());
    lune::Node* target = lm->getLayerByName("ui_layer")->children().front();
    lune::TouchDispatcher::instance().addListener(l, target);
    stepFrames(1);
    auto tap = [] {
        lune::TouchDispatcher::instance().touchBegan({100, 100});
        lune::TouchDispatcher::instance().touchEnded({100, 100});
    };
    tap();
    EXPECT_EQ(below, 1);

    BlockLayer* block = BlockLayer::create();
    lm->getLayerByName("UITOP_layer")->addChild(block);
    // A frame passes after each change to the tree and before the next tap, so the test does not
    // ask that the block works within the frame in which it is added or removed.
    stepFrames(1);
    tap();
    EXPECT_EQ(below, 1);

    block->removeFromParent();
    stepFrames(1);
    tap();
    EXPECT_EQ(below, 2);
}

TEST_F(ShellTest, LogOverlayIsAbsentWithoutDebugTest) {
    buildRootScene();
    // Logging without the overlay must be accepted and must not build one on demand; the pointers
    // stay null and the top layer stays empty.
    Manage::Addlog("hello");
    Manage* m = Manage::getInstance();
    EXPECT_EQ(m->m_logScroll, nullptr);
    EXPECT_EQ(m->m_logContent, nullptr);
    EXPECT_EQ(m->m_logPanel, nullptr);
    EXPECT_EQ(LayerManage::getInstance(false)->getLayerByName("UITOP_layer")->childCount(), 0u);
}

TEST_F(ShellTest, LogOverlayKeepsTheNewestLinesAndGrowsItsScrollArea) {
    // The switch is read while the scene is built, so it has to be set first; setting it later
    // would not bring up the overlay.
    Debug_Test = true;
    buildRootScene();
    Manage* m = Manage::getInstance();
    ASSERT_NE(m->m_logPanel, nullptr);
    ASSERT_NE(m->m_logContent, nullptr);
    EXPECT_EQ(m->m_logPanel->position(), lune::Point(20, 960 - 400));
    EXPECT_EQ(m->m_logPanel->contentSize(), lune::Size(600, 400));
    lune::Node* content = m->m_logContent;
    ASSERT_EQ(content->childCount(), 1u);
    EXPECT_EQ(static_cast<lune::TextLabel*>(content->children()[0])->string(), "==========log begin=========");
    EXPECT_EQ(content->position(), lune::Point(0, 400));  // still shorter than the view

    for (int i = 0; i < 150; ++i) Manage::Addlog("line " + std::to_string(i));
    // More than 100 lines: the oldest go until 100 remain, then the new one is added.
    ASSERT_EQ(content->childCount(), 101u);
    EXPECT_EQ(static_cast<lune::TextLabel*>(content->children().back())->string(), "line 149");
    EXPECT_EQ(static_cast<lune::TextLabel*>(content->children().front())->string(), "line 49");
    const float h = content->contentSize().height;
    EXPECT_GT(h, 400);
    // The content hangs from its top edge, so once it is taller than the 400 of the view, its
    // position grows with its height and the newest line stays in sight at the bottom.
    EXPECT_EQ(content->position().y, std::floor(h + 10));
    EXPECT_EQ(content->children().back()->anchorPoint(), lune::Point(0, 1));

    // One call hides the panel and the next shows it again: the function is a switch, and its
    // argument is not needed.
    m->hideLog(nullptr);
    EXPECT_FALSE(m->m_logPanel->isVisible());
    m->hideLog(nullptr);
    EXPECT_TRUE(m->m_logPanel->isVisible());
    m->clearLog(nullptr);
    EXPECT_EQ(content->childCount(), 0u);
    // Clearing takes the opening line away too and sets the height back to 0, so the scroll area
    // does not keep the length of the deleted lines.
    EXPECT_EQ(content->contentSize(), lune::Size(640, 0));
    // The overlay sits on top of everything: the panel and the two buttons.
    EXPECT_EQ(LayerManage::getInstance(false)->getLayerByName("UITOP_layer")->childCount(), 2u);
}
