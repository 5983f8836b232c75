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
#include "tests/support/XWindow.h"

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
        if (const std::string why = window.start(); !why.empty()) {
            if (window.skipped()) GTEST_SKIP() << why;
            FAIL() << why;
        }
        GuideFixture::SetUp();
        ASSERT_TRUE(window.open("tamberlune tutorial test"));
        if (!PlayerControl::getInstance()->getPlayer()) PlayerControl::getInstance()->setPlayerInfo();
    }
    void TearDown() override {
        window.close();
        GuideFixture::TearDown();
    }
    void pointer(const std::string& args) { window.send(args); }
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

    XWindow window;
    WindowView& view = window.view;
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
