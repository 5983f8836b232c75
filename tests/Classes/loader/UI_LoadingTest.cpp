// The loading screen: byte progress as percentage, runner and clouds; a golden picture of the
// screen mid-download, in "UI_layer" of the root scene as the launch puts it there.
#include <gtest/gtest.h>

#include "Classes/app/LayerManage.h"
#include "Classes/app/Manage.h"
#include "Classes/loader/LanManager.h"
#include "Classes/loader/LoaderManager.h"
#include "Classes/loader/UI_Loading.h"
#include "Classes/effects/MyAnimation.h"
#include "Classes/effects/SpriteBase.h"
#include "engine/resources/Animation.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"
#include "engine/resources/FileUtils.h"
#include "engine/scene/Stage.h"
#include "tests/Classes/effects/EffectsFixture.h"
#include "tests/support/AppFixture.h"

namespace lune::test {
namespace {

class UI_LoadingTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        FileUtils::instance().setSearchPaths(
            {std::string(TAMBERLUNE_SOURCE_DIR) + "/Resources", TAMBERLUNE_GENERATED_DIR, TAMBERLUNE_CONTENT_DIR});
        // The launch's first steps without the network: the record and the loading screen.
        Manage::setLoaderEntry(nullptr);
        Manage::setLoaderPrepare([] {
            LoaderManager::getInstance()->getOldResMap();
            LayerManage::getInstance(true)->getLayerByName("ui_layer")->addChild(UI_Loading::getInstance(true));
        });
        buildRootScene();
    }
    void TearDown() override {
        Manage::setLoaderPrepare(nullptr);
        AppFixture::TearDown();
    }
    UI_Loading* screen() { return UI_Loading::getInstance(false); }
    float stripX() { return screen()->strip()->position().x; }
    float stripW() { return screen()->strip()->contentSize().width; }
};

// While the loading screen is up, a touch reaches nothing under it; once it goes, it does.
TEST_F(UI_LoadingTest, TouchesStopAtTheScreen) {
    ASSERT_NE(screen(), nullptr);
    Node* below = Node::create();
    LayerManage::getInstance(true)->getLayerByName("ui_layer")->addChild(below, -1);
    int reached = 0;
    TouchListener* l = TouchListener::create();
    l->onBegan = [&reached](Touch*) {
        ++reached;
        return true;
    };
    TouchDispatcher::instance().addListener(l, below);
    TouchDispatcher& touches = TouchDispatcher::instance();
    touches.touchBegan(Point(320, 480));
    touches.touchEnded(Point(320, 480));
    EXPECT_EQ(reached, 0);
    screen()->removeFromParent();
    touches.touchBegan(Point(320, 480));
    touches.touchEnded(Point(320, 480));
    EXPECT_EQ(reached, 1);
}

TEST_F(UI_LoadingTest, ProgressInBytes) {
    ASSERT_NE(screen(), nullptr);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        UI_Loading* s = screen();
        EXPECT_EQ(s->statusText(), LanManager::getInstance()->getMyTextByName("loading_title_1"));
        // Nothing to download reads as complete.
        s->setNowDownloaded(0, false);
        EXPECT_EQ(s->percentText(), "100.0%");
        EXPECT_FLOAT_EQ(s->runner()->position().x, stripX() + stripW() - 20);
        EXPECT_EQ(s->runner()->position().y, s->runnerY());

        s->setTotalToDownload(1000);
        EXPECT_FLOAT_EQ(s->runner()->position().x, stripX() - 20);
        // One file's progress reports are what it received so far: 300, then 700, count 700.
        s->setNowDownloadOne(0, true);
        s->setNowDownloadOne(300, false);
        s->setNowDownloadOne(700, false);
        EXPECT_DOUBLE_EQ(s->downloaded(), 700);
        EXPECT_EQ(s->percentText(), "70.0%");
        // A file already on disk counts its whole size.
        s->setNowDownloadOne(0, true);
        s->setNowDownloaded(4.5, false);
        EXPECT_EQ(s->percentText(), "70.5%");
        // Never beyond the total.
        UI_Loading::setNowDownloadOneStatic(900, false);
        EXPECT_DOUBLE_EQ(s->downloaded(), 1000);
        EXPECT_EQ(s->percentText(), "100.0%");
        EXPECT_EQ(s->clouds()->children().size(), 14u);

        // Clouds grow in whole steps and never shrink.
        s->setTotalToDownload(1000);
        s->clouds()->removeAllChildren();
        s->setNowDownloaded(500, true);
        EXPECT_EQ(s->clouds()->children().size(), 7u);
        EXPECT_FLOAT_EQ(s->runner()->position().x, stripX() + stripW() * 0.5f - 20);
        s->setNowDownloaded(100, true);
        EXPECT_EQ(s->clouds()->children().size(), 7u);
        EXPECT_EQ(s->percentText(), "10.0%");

        // The screen again, as a second launch of the road in this process would make it.
        s->deleteMe();
        EXPECT_EQ(UI_Loading::getInstance(false), nullptr);
        UI_Loading::setNowDownloadOneStatic(10, false);  // no instance: nothing happens
        LayerManage::getInstance(true)->getLayerByName("ui_layer")->addChild(UI_Loading::getInstance(true));
        EXPECT_DOUBLE_EQ(screen()->total(), 0);
    }
}

// The runner stands on the strip and reaches above it: the status line starts above the highest
// of its frames (it ran through the text), on the first screen and on a second one.
TEST_F(UI_LoadingTest, StatusLineClearsTheRunner) {
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        UI_Loading* s = screen();
        ASSERT_NE(s, nullptr);
        auto* runner = dynamic_cast<SpriteBase*>(s->runner());
        ASSERT_NE(runner, nullptr);
        ASSERT_NE(runner->currentAnimation(), nullptr);
        float top = 0;
        for (AnimationFrame* f : runner->currentAnimation()->animation()->frames())
            top = std::max(top, f->spriteFrame()->offset().y + f->spriteFrame()->rect().size.height / 2);
        ASSERT_GT(top, 20.0f);  // the figure does reach above the strip's top
        const Node* text = s->getChildByTag(1001);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->anchorPoint().y, 0.0f);
        EXPECT_GE(text->position().y, s->runnerY() + top * runner->scaleY());
        EXPECT_GE(text->position().y, s->strip()->position().y + 2);  // never lower than over the clouds
        s->deleteMe();
        LayerManage::getInstance(true)->getLayerByName("ui_layer")->addChild(UI_Loading::getInstance(true));
    }
}

// Mid-download: 45.3% of the bytes, the status line naming the size, six clouds, the runner part
// way along the strip.
TEST_F(UI_LoadingTest, GoldenMidDownload) {
    UI_Loading* s = screen();
    ASSERT_NE(s, nullptr);
    s->setShowText(LanManager::getInstance()->getMyTextByName("loading_title_2") + "49.4MB");
    s->setTotalToDownload(1000);
    s->setNowDownloaded(453, true);
    stepFrames(12);
    EXPECT_EQ(s->clouds()->children().size(), 6u);
    EXPECT_TRUE(matchesGolden("loading_mid_download", drawNode(Stage::instance().runningScene(), 640, 960,
                                                                Rgba(0, 0, 0, 255))));
}

}  // namespace
}  // namespace lune::test
