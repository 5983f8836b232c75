// What widgets draw: loading bars by percent and direction, panel fills and clipping, the pressed
// picture, opacity reaching the children. Pictures are written to /tmp/lune-render for looking at.
#include <gtest/gtest.h>

#include "engine/input/TouchDispatcher.h"
#include "tests/engine/render/RenderTestUtil.h"
#include "tests/engine/ui/UiFixture.h"

namespace lune {
namespace {

// Draws widgets into off-screen images and checks single pixels, or in the last test the whole
// picture. Widgets are created directly or described with LayoutBuilder, turned to JSON and read
// back by LayoutReader, then added to the running scene. drawScene() returns a snapshot, so a
// change to a widget needs a new draw before pixels are sampled. Sample points use design
// coordinates with y pointing up, and the frame is cleared to black, so black means that nothing
// was drawn there.
constexpr Rgba kBlack(0, 0, 0, 255);
constexpr Rgba kBlue(0, 0, 255, 255);

class WidgetDrawTest : public test::UiFixture {};

TEST_F(WidgetDrawTest, LoadingBarShowsItsPercentFromItsStartSide) {
    struct Case {
        float percent;
        LoadingBarDirection dir;
        float x;  // sampled on the bar's middle row
        bool filled;
    };
    // The bar covers x 0 to 100. At 30 percent, left to right fills 0 to 30, so x 28 is blue and
    // 32 black; right to left fills 70 to 100, so 72 is blue and 68 black. Samples stay two pixels
    // off the edge to avoid depending on how it is rounded.
    const Case cases[] = {
        {30, LoadingBarDirection::LeftToRight, 5, true},   {30, LoadingBarDirection::LeftToRight, 28, true},
        {30, LoadingBarDirection::LeftToRight, 32, false}, {30, LoadingBarDirection::LeftToRight, 95, false},
        {30, LoadingBarDirection::RightToLeft, 95, true},  {30, LoadingBarDirection::RightToLeft, 72, true},
        {30, LoadingBarDirection::RightToLeft, 68, false}, {30, LoadingBarDirection::RightToLeft, 5, false},
        {0, LoadingBarDirection::LeftToRight, 1, false},   {100, LoadingBarDirection::RightToLeft, 1, true},
        {100, LoadingBarDirection::LeftToRight, 99, true},
    };
    UILoadingBar* bar = UILoadingBar::create();
    bar->loadTexture(ImageRef::file("ui/bar.png"));
    // The sample positions below rely on the bar taking the size of its 100 x 10 picture.
    ASSERT_EQ(bar->contentSize(), Size(100, 10));
    bar->setPosition(50, 50);
    scene->addChild(bar);
    for (const Case& c : cases) {
        // One bar serves all cases, so each draw also shows that the previous fill and direction
        // were fully replaced.
        bar->setDirection(c.dir);
        bar->setPercent(c.percent);
        const Image frame = drawScene(100, 100);
        EXPECT_EQ(pixelAt(frame, c.x, 50), c.filled ? kBlue : kBlack)
            << c.percent << "% dir " << int(c.dir) << " at x " << c.x;
        EXPECT_EQ(pixelAt(frame, c.x, 60), kBlack);  // nothing above the bar
    }
    // Percentages outside 0 to 100 are clamped: 250 reads back as 100 and -1 as 0.
    bar->setPercent(250);
    EXPECT_EQ(bar->percent(), 100);
    bar->setPercent(-1);
    EXPECT_EQ(bar->percent(), 0);
}

TEST_F(WidgetDrawTest, SmallLayoutDrawsFillsPicturesAndClipping) {
    using B = LayoutBuilder;
    // The panel covers x 20 to 80 and y 20 to 60 in the scene. The 20 x 20 icon, centred at (60,
    // 20) inside it, lands at (80, 40) and spans x 70 to 90, so x 75 is inside the clip and x 85
    // outside.
    B root = B::panel("panel").position(20, 20).size(60, 40).backgroundColor(Rgba(200, 0, 0, 255)).clipping(true);
    // Half inside the panel's right edge.
    root.add(B::imageView("icon").position(60, 20).image(ImageRef::file("ui/icon.png")));
    // Scaling makes the 50 x 20 frame 20 x 10, centred at (35, 30) in the scene.
    root.add(B::button("btn").position(15, 10).images(ImageRef::frame("frame_btn.png"), ImageRef::frame("frame_btn_down.png"),
                                                      ImageRef()).scale(0.4f, 0.5f));
    UIWidget* panel = LayoutReader::readString(root.json());
    ASSERT_NE(panel, nullptr);
    showInLayer(panel);

    Image frame = drawScene(120, 80);
    test::dumpPicture("ui_small_layout", frame);
    EXPECT_EQ(pixelAt(frame, 50, 50), Rgba(200, 0, 0, 255));    // panel fill
    EXPECT_EQ(pixelAt(frame, 75, 40), Rgba(255, 255, 0, 255));  // the icon inside the panel
    EXPECT_EQ(pixelAt(frame, 85, 40), kBlack);                   // the icon clipped outside it
    EXPECT_EQ(pixelAt(frame, 10, 40), kBlack);                   // outside the panel
    EXPECT_EQ(pixelAt(frame, 35, 30), Rgba(0, 255, 255, 255));   // the button

    // Pressed: the pressed frame is drawn instead.
    TouchDispatcher::instance().touchBegan(Point(35, 30));
    // This draw has to come before touchEnded, while the button is still pressed.
    frame = drawScene(120, 80);
    EXPECT_EQ(pixelAt(frame, 35, 30), Rgba(0, 128, 128, 255));
    TouchDispatcher::instance().touchEnded(Point(35, 30));

    // Clipping off: the icon shows outside too.
    dynamic_cast<UIPanel*>(panel)->setClippingEnabled(false);
    frame = drawScene(120, 80);
    EXPECT_EQ(pixelAt(frame, 85, 40), Rgba(255, 255, 0, 255));

    // Opacity reaches everything inside the panel.
    panel->setOpacity(0);
    frame = drawScene(120, 80);
    // These points showed the panel, the icon and the button before. Only the panel's opacity was
    // set, so the children turn black through their parent.
    for (Point p : {Point(50, 50), Point(75, 40), Point(35, 30)}) EXPECT_EQ(pixelAt(frame, p.x, p.y), kBlack);
}

TEST_F(WidgetDrawTest, NineSliceImagesFillTheirSize) {
    UIImageView* iv = UIImageView::create();
    iv->setScale9Enabled(true);
    iv->setCapInsets(Rect(5, 5, 5, 5));
    iv->loadTexture("frame_icon.png", ImageSource::Frame);
    // The 16 x 16 frame is stretched to 80 x 20 about (50, 50), covering x 10 to 90 and y 40 to
    // 60. The first two samples lie just inside that area, the last two outside it.
    iv->setContentSize(Size(80, 20));
    iv->setPosition(50, 50);
    scene->addChild(iv);
    const Image frame = drawScene(100, 100);
    EXPECT_EQ(pixelAt(frame, 12, 50), Rgba(255, 0, 255, 255));
    EXPECT_EQ(pixelAt(frame, 88, 58), Rgba(255, 0, 255, 255));
    EXPECT_EQ(pixelAt(frame, 5, 50), kBlack);
    EXPECT_EQ(pixelAt(frame, 50, 62), kBlack);
}

TEST_F(WidgetDrawTest, SmallDialogMatchesItsGoldenPicture) {
    using B = LayoutBuilder;
    B dialog = B::panel("bg").position(10, 10).size(140, 100).backgroundColor(Rgba(40, 40, 80, 255));
    dialog.add(B::imageView("frame").position(70, 50).scale9(true, Rect(10, 10, 10, 10))
                   .image(ImageRef::file("ui/bg9.png")).size(130, 90).opacity(60));
    dialog.add(B::label("Label_info").position(70, 75).text("Ready?").font("", 16).color(Rgb(255, 220, 120)));
    // The test font has glyphs for the digits and the slash, so the text must keep to those
    // characters.
    dialog.add(B::bitmapLabel("label_wave").position(70, 52).font("font/digits.fnt").text("2/3"));
    dialog.add(B::loadingBar("bar").position(70, 35).image(ImageRef::file("ui/bar.png")).percent(75));
    dialog.add(B::button("Button_yes").position(70, 15).images(ImageRef::frame("frame_btn.png"), ImageRef(), ImageRef())
                   .title("OK", "", 14, Rgb(0, 0, 0), false));
    UIWidget* tree = LayoutReader::readString(dialog.json());
    ASSERT_NE(tree, nullptr);
    showInLayer(tree);
    // The 140 x 100 dialog at (10, 10) leaves a margin of 10 all round in this 160 x 120 frame.
    const Image frame = drawScene(160, 120);
    // The picture is dumped before the comparison so that it is there to look at when the match
    // fails.
    test::dumpPicture("ui_small_dialog", frame);
    EXPECT_TRUE(test::matchesGolden("ui_small_dialog", frame));
}

}  // namespace
}  // namespace lune
