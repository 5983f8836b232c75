// The first launch of the game plays the tutorial battle from the title and then goes on to the
// main menu; a later launch on the same device (the tutorial flag saved) goes from the title
// straight to the main menu. Started as the desktop program starts it, tapped as a finger taps.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Classes/app/DirectStart.h"
#include "Classes/app/LayerManage.h"
#include "Classes/app/Manage.h"
#include "Classes/battle/FightLayer.h"
#include "Classes/battle/FightManage.h"
#include "Classes/guide/UI_Guide.h"
#include "Classes/script/LuaManage.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/resources/FileUtils.h"
#include "engine/ui/Widget.h"
#include "tests/Classes/effects/EffectsFixture.h"
#include "tests/support/AppFixture.h"

namespace lune::test {
namespace {

class FirstLaunchTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        FileUtils::instance().setSearchPaths(
            {std::string(TAMBERLUNE_SOURCE_DIR) + "/Resources", TAMBERLUNE_GENERATED_DIR, TAMBERLUNE_CONTENT_DIR});
        DirectStart::install();
    }
    void TearDown() override {
        TouchDispatcher::instance().touchCancelled();
        Manage::setLoaderEntry(nullptr);
        AppFixture::TearDown();
    }
    static LayerBase* layer(const char* name) { return LayerManage::getInstance(true)->getLayerByName(name); }
    // Taps the middle of a widget on one of the layers; false when it is not there.
    static bool tapWidget(const char* layerName, const char* widget) {
        UIWidget* w = findWidget(layer(layerName), widget);
        if (!w || !w->isVisible()) return false;
        const Point at = w->convertToWorldSpace(Point(w->contentSize().width / 2, w->contentSize().height / 2));
        TouchDispatcher::instance().touchBegan(at);
        TouchDispatcher::instance().touchEnded(at);
        return true;
    }
    template <class F>
    bool until(F done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            stepFrames(1);
        }
        return done();
    }
    std::string saved(const char* key) {
        lua_State* L = LuaManage::sharedHD(false)->state();
        luaL_dostring(L, (std::string("return Store_getString('") + key + "', '')").c_str());
        std::string v = lua_tostring(L, -1);
        lua_pop(L, 1);
        return v;
    }
    void shot(const std::string& name) {
        std::filesystem::create_directories("/tmp/lune-render");
        drawNode(Manage::getInstance(), 640, 960, Rgba(0, 0, 0, 255)).savePng("/tmp/lune-render/first_launch_" + name + ".png");
    }
};

TEST_F(FirstLaunchTest, TheFirstLaunchPlaysTheTutorialAndALaterOneGoesToTheMenu) {
    buildRootScene();
    stepFrames(8);
    ASSERT_NE(findWidget(layer("ui_layer"), "Panel_touch"), nullptr);
    EXPECT_EQ(saved("guide_done"), "");
    ASSERT_TRUE(tapWidget("ui_layer", "Panel_touch"));
    // The tutorial battle, entered as the tutorial.
    ASSERT_TRUE(until([] { return FightLayer::getInstance(false) != nullptr; }, 300));
    EXPECT_EQ(FightManage::getInstance()->getEnterType(), FightManage::kEnterTutorial);
    ASSERT_TRUE(until([] { return UI_Guide::getInstance(false) && UI_Guide::getInstance(false)->parent(); }, 600));
    shot("tutorial");
    // A player who does what the guide shows, then lets the battle play itself.
    FightManage::getInstance()->setIntValueDic("recordOperateType", FightManage::kOperateAuto, true);
    ASSERT_TRUE(until(
        [] {
            UI_Guide::autoTouch();
            return findWidget(LayerManage::getInstance(true)->getLayerByName("ALERT_layer"), "Button_continue") != nullptr;
        },
        30 * 300));
    EXPECT_EQ(saved("guide_done"), "1");
    stepFrames(10);
    shot("result");
    ASSERT_TRUE(tapWidget("ALERT_layer", "Button_continue"));
    ASSERT_TRUE(until([] { return findWidget(LayerManage::getInstance(true)->getLayerByName("ui_layer"), "Button_adventure") != nullptr; }, 60));
    stepFrames(2);
    EXPECT_EQ(FightLayer::getInstance(false), nullptr);
    shot("menu");

    // A later launch: the saved flag keeps the tutorial from coming back.
    DirectStart::restart();
    stepFrames(8);
    ASSERT_NE(findWidget(layer("ui_layer"), "Panel_touch"), nullptr);
    ASSERT_TRUE(tapWidget("ui_layer", "Panel_touch"));
    stepFrames(30);
    EXPECT_NE(findWidget(layer("ui_layer"), "Button_adventure"), nullptr);
    EXPECT_EQ(FightLayer::getInstance(false), nullptr);
    EXPECT_EQ(layer("play_layer")->children().size(), 0u);
    EXPECT_FALSE(log.contains("LUA ERROR: "));
}

}  // namespace
}  // namespace lune::test
