// A menu on screen that nobody touches costs the widgets no allocation per frame. (Frames are run
// headless: what the drawing code allocates is the renderer's business.)
#include <gtest/gtest.h>

#include "tests/engine/loop/AllocationCounter.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/loop/Loop.h"
#include "engine/scene/Stage.h"
#include "tests/engine/ui/UiFixture.h"

namespace lune {
namespace {

// Builds a menu with several kinds of widget, lets it settle and then compares the allocation
// count before and after 60 untouched frames. The order matters: set-up garbage is drained and a
// few frames are run before counting, so one-time work is not charged to the idle frames.
class WidgetSteadyStateTest : public test::UiFixture {};

TEST_F(WidgetSteadyStateTest, IdleWidgetFramesAllocateNothing) {
    // A counter that is not linked in would never move and the test would pass without proving
    // anything, so it is skipped.
    if (!test::allocationCounterWorks()) GTEST_SKIP() << "allocation counter is not linked in";
    using B = LayoutBuilder;
    B root = B::panel("root").size(320, 240).backgroundColor(Rgba(0, 0, 64, 255)).clipping(true);
    root.add(B::button("btn").position(60, 200).images(ImageRef::file("ui/btn_normal.png"),
                                                      ImageRef::file("ui/btn_pressed.png"), ImageRef())
                 .title("Go", "", 18, Rgb::white(), true));
    root.add(B::imageView("icon").position(150, 200).image(ImageRef::frame("frame_icon.png")));
    root.add(B::label("text").position(250, 200).text("idle").font("", 16));
    root.add(B::bitmapLabel("digits").position(60, 150).font("font/digits.fnt").text("12/30"));
    root.add(B::loadingBar("bar").position(160, 120).image(ImageRef::file("ui/bar.png")).percent(40));
    B list = B::listView("list").position(10, 10).size(300, 80).list(2, ListGravity::Center);
    for (int i = 0; i < 6; ++i) list.add(B::imageView("row").image(ImageRef::file("ui/bar.png")));
    root.add(list);
    UIWidget* tree = LayoutReader::readString(root.json());
    ASSERT_NE(tree, nullptr);
    showInLayer(tree);
    // Frees the temporary objects left over from building the tree before the measured frames
    // start.
    AutoreleasePool::current().drain();
    for (int i = 0; i < 3; ++i) Loop::instance().step(1.0f / 30);  // warm up

    const auto before = test::allocationCount();
    for (int i = 0; i < 60; ++i) Loop::instance().step(1.0f / 30);
    EXPECT_EQ(test::allocationCount(), before);
    // The 3 warm-up frames and 60 measured ones make 63, which shows that the loop did run frames.
    EXPECT_GE(Stage::instance().framesDrawn(), 63u);
    // A visit order above 0 shows that the widgets were visited, so the zero count does not come
    // from a tree that was skipped.
    EXPECT_GT(tree->findWidgetByName("bar")->visitOrder(), 0u);
}

}  // namespace
}  // namespace lune
