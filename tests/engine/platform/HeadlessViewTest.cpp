/*
 * Takes an off-screen view through its whole life and judges it by the PNG files and framebuffer
 * it leaves behind. Opening makes the view reachable through PlatformView and hands its renderer
 * to Stage; running steps the scene and writes the queued screenshots; closing withdraws both
 * pointers. The calls in the first test build on each other, so their order matters. The last test
 * edits process-wide display variables.
 */
#include <gtest/gtest.h>

#include "engine/platform/View.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Stage.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempDir.h"

namespace lune {
namespace {

class HeadlessViewTest : public test::SceneFixture {
protected:
    test::TempDir dir;
    test::LogCapture log;
};

TEST_F(HeadlessViewTest, RunsFramesAndTakesScreenshotsAtChosenFrames) {
    HeadlessView view;
    ASSERT_TRUE(view.open(Size(40, 20), "test"));
    EXPECT_EQ(PlatformView::current(), &view);
    EXPECT_EQ(Stage::instance().renderer(), view.renderer());
    EXPECT_EQ(Stage::instance().viewport().frameSize(), Size(40, 20));
    Stage::instance().viewport().setDesignResolution(Size(40, 20), FitPolicy::ExactFit);
    Scene* scene = Scene::create();
    // A 4-unit square that moves 5 units right every frame.
    ColorLayer* square = ColorLayer::create(Rgba(255, 0, 0, 255), Size(4, 4));
    scene->addChild(square);
    square->schedule([square](float) { square->setPosition(square->position() + Point(5, 0)); }, "move");
    Stage::instance().runScene(scene);

    view.requestScreenshot(dir.path() + "/second.png", 2);
    view.requestScreenshot(dir.path() + "/late.png", 99);  // beyond the run: written at its end
    EXPECT_EQ(view.run(3), 3);
    // The queue is empty although frame 99 never came, because the end of a run flushes what is
    // left.
    EXPECT_EQ(view.pendingScreenshots(), 0u);
    Image second, late;
    ASSERT_TRUE(second.loadPngFile(dir.path() + "/second.png"));
    ASSERT_TRUE(late.loadPngFile(dir.path() + "/late.png"));
    EXPECT_EQ(second.colorAt(10, 18), Rgba(255, 0, 0, 255));  // x 10..13 after two moves
    EXPECT_EQ(second.colorAt(15, 18), Rgba(0, 0, 0, 255));
    // The third move puts the square at x 15..18, so this pixel, black in frame 2, is now red. Row
    // 18 lies in the bottom four rows, 16..19, because design y runs up.
    EXPECT_EQ(late.colorAt(15, 18), Rgba(255, 0, 0, 255));
    EXPECT_TRUE(late == *view.framebuffer());
    EXPECT_TRUE(log.contains("Screenshot: wrote"));
    EXPECT_TRUE(view.failedScreenshots().empty());

    // Requested screenshots that cannot be written are remembered, in order, for the caller to report.
    view.requestScreenshot(dir.path() + "/missing/a.png", 4);
    view.requestScreenshot(dir.path() + "/fine.png", 4);
    // Frame 50 lies past this one-frame run, so its failure is recorded after that of a.png.
    view.requestScreenshot(dir.path() + "/missing/b.png", 50);
    EXPECT_EQ(view.run(1), 1);
    EXPECT_EQ(view.failedScreenshots(), (std::vector<std::string>{dir.path() + "/missing/a.png", dir.path() + "/missing/b.png"}));

    // On demand from code, through the open view.
    ASSERT_TRUE(PlatformView::current()->saveScreenshot(dir.path() + "/now.png"));
    EXPECT_FALSE(view.saveScreenshot(dir.path() + "/no/such/dir/x.png"));

    Loop::instance().end();
    EXPECT_EQ(view.run(10), 0);  // the loop was asked to end
    view.close();
    EXPECT_EQ(Stage::instance().renderer(), nullptr);
    EXPECT_EQ(PlatformView::current(), nullptr);
}

TEST_F(HeadlessViewTest, RefusesImpossibleFrames) {
    HeadlessView view;
    EXPECT_FALSE(view.open(Size(0, 10), "test"));
    EXPECT_FALSE(view.isOpen());
    // A view that failed to open must still answer: no frames run and no file written.
    EXPECT_EQ(view.run(5), 0);
    EXPECT_FALSE(view.saveScreenshot(dir.path() + "/x.png"));
}

TEST_F(HeadlessViewTest, ChoosesTheWindowOnlyWithADisplay) {
    const char* old = std::getenv("DISPLAY");
    // Copied because changing the environment can invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(displayAvailable());
    EXPECT_NE(dynamic_cast<HeadlessView*>(makeView(ViewKind::Auto).get()), nullptr);
    // Asking for a window never falls back to headless here; the refusal comes from open.
    EXPECT_EQ(dynamic_cast<HeadlessView*>(makeView(ViewKind::Window).get()), nullptr);
    EXPECT_FALSE(makeView(ViewKind::Window)->open(Size(10, 10), "x"));  // no display: refused, logged
    EXPECT_TRUE(log.contains("no display"));
    // No server is started for this number: the variable alone counts as a display.
    setenv("DISPLAY", ":12345", 1);
    EXPECT_TRUE(displayAvailable());
    EXPECT_NE(dynamic_cast<HeadlessView*>(makeView(ViewKind::Headless).get()), nullptr);
    if (old) setenv("DISPLAY", saved.c_str(), 1);
    else unsetenv("DISPLAY");
}

}  // namespace
}  // namespace lune
