// The tutorial battle in the desktop window on an X server of the test's own, twice in one
// process: the real pointer (xdotool) taps the first talk away and draws the guided chain; the
// battle then plays itself to its end; the second time the same talk dialog's layout tree is used
// again.
#include "tests/Classes/guide/GuideFixture.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "tests/Classes/effects/EffectsFixture.h"
#include "tests/support/XServer.h"

#include "Classes/app/Manage.h"
#include "Classes/combat/Bead.h"
#include "Classes/models/PlayerControl.h"
#include "engine/platform/WindowView.h"
#include "engine/scene/Stage.h"

namespace lune::test {
namespace {

class TutorialWindowTest : public GuideFixture {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "window tests run in the build without sanitizers";
#endif
        std::string error;
        if (!server.start(error, 800, 1100)) {
            if (error == "absent") GTEST_SKIP() << "Xvfb is not installed";
            FAIL() << "cannot start Xvfb: " << error;
        }
        xdotool = findProgram("xdotool");
        if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
        const char* old = std::getenv("DISPLAY");
        hadDisplay = old != nullptr;
        if (old) oldDisplay = old;
        setenv("DISPLAY", server.display().c_str(), 1);
        GuideFixture::SetUp();
        ASSERT_TRUE(view.open(Size(640, 960), "tamberlune tutorial test"));
        Stage::instance().viewport().setDesignResolution(Size(640, 960), FitPolicy::ShowAll);
        if (!PlayerControl::getInstance()->getPlayer()) PlayerControl::getInstance()->setPlayerInfo();
    }
    void TearDown() override {
        view.close();
        if (hadDisplay) setenv("DISPLAY", oldDisplay.c_str(), 1);
        else unsetenv("DISPLAY");
        GuideFixture::TearDown();
    }
    void pointer(const std::string& args) {
        const std::string cmd = xdotool + " " + args;
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        for (int i = 0; i < 4; ++i) {
            SDL_Delay(15);
            ASSERT_TRUE(view.pumpEvents());
        }
        view.run(1);
    }
    std::string at(Point design) {
        int wx = 0, wy = 0;
        view.contentPosition(wx, wy);
        return std::to_string(wx + static_cast<int>(std::lround(design.x))) + " " +
               std::to_string(wy + static_cast<int>(std::lround(960 - design.y)));
    }
    bool untilStep(int id, int maxFrames = 900) {
        for (int i = 0; i < maxFrames; ++i) {
            UI_Guide* g = shownGuide();
            if (g && g->getGuideData() && g->getGuideData()->getIntValueDic("ID") == id) return true;
            view.run(1);
        }
        return false;
    }
    static Point cell(int row, int col) {
        return FightLayer::getInstance(false)->convertToWorldSpace(Bead::getPosByNode(row, col, 1));
    }

    XServer server;
    WindowView view;
    std::string xdotool;
    bool hadDisplay = false;
    std::string oldDisplay;
};

TEST_F(TutorialWindowTest, ThePointerFollowsTheGuideTwiceInOneProcess) {
    UIWidget* talkTree = nullptr;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first tutorial" : "second tutorial");
        shippedTutorial();
        FightManage::getInstance()->setIntValueDic("pveSpeed", 4, true);  // the window runs in real time
        bool started = false;
        ASSERT_TRUE(LuaManage::sharedHD(false)->cppCallLuaFun("Runner_startBattle", "%s%:%b", "101010000", &started));
        ASSERT_TRUE(started);
        ASSERT_TRUE(untilStep(1));
        view.run(25);  // the step blocks touches for 0.6 s
        ASSERT_NE(UI_talkInfo::getInstance(false), nullptr);
        if (round == 0) talkTree = UI_talkInfo::getInstance(false)->getTalkWidget();
        else EXPECT_EQ(UI_talkInfo::getInstance(false)->getTalkWidget(), talkTree);  // the cached tree again
        pointer("mousemove --sync " + at({320, 480}));
        pointer("click 1");
        ASSERT_TRUE(untilStep(2, 30));
        pointer("mousemove --sync " + at(cell(1, 0)));
        pointer("mousedown 1");
        pointer("mousemove --sync " + at(cell(1, 1)));
        pointer("mousemove --sync " + at(cell(1, 2)));
        EXPECT_EQ(FightLayer::getInstance(false)->getLinkArr()->count(), 3);
        std::filesystem::create_directories("/tmp/lune-render");
        drawNode(Manage::getInstance(), 640, 960, Rgba(0, 0, 0, 255))
            .savePng("/tmp/lune-render/tutorial_window_" + std::to_string(round) + ".png");
        pointer("mouseup 1");
        EXPECT_EQ(guideIndex(), 3);
        EXPECT_EQ(FightLayer::getInstance(false)->getChainLength(), 3);
        // The rest plays itself, along the guide.
        FightManage::getInstance()->setIntValueDic("recordOperateType", FightManage::kOperateAuto, true);
        for (int i = 0; i < 30 * 240 && FightLayer::getInstance(false); ++i) {
            UI_Guide::autoTouch();
            view.run(1);
        }
        EXPECT_EQ(FightLayer::getInstance(false), nullptr) << "the battle ends";
        EXPECT_TRUE(guideDone());
        EXPECT_EQ(shownGuide(), nullptr);
    }
}

}  // namespace
}  // namespace lune::test
