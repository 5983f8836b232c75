/*
 * Checks the mapping between window pixels, with y down from the top left, and design units, with
 * y up from the lower left. Each test sets a frame size and usually a design resolution, then
 * compares scales, the viewport rectangle and known points. Points are mapped in both directions,
 * so the two conversions must be inverses of each other.
 */
#include <gtest/gtest.h>

#include "engine/scene/Viewport.h"
#include "tests/support/LogCapture.h"

using namespace lune;

namespace {

// The same spot in both systems. It may lie in a border, where design coordinates fall outside the
// design area.
struct CornerCase {
    Point pixel;
    Point design;
};

void expectNear(Point got, Point want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

}  // namespace

TEST(ViewportTest, ShowAllKeepsTheAspectWithCentredBorders) {
    Viewport v;
    v.setFrameSize(Size(768, 1024));
    v.setDesignResolution(Size(640, 960), FitPolicy::ShowAll);
    // Height allows 1024 / 960 = 1.0667 and width 768 / 640 = 1.2. The smaller one is used for
    // both axes, or the content would not fit.
    const float s = 1024.0f / 960.0f;  // the tighter axis decides
    EXPECT_FLOAT_EQ(v.scaleX(), s);
    EXPECT_FLOAT_EQ(v.scaleY(), s);
    const Rect r = v.viewportRect();
    // The width is 640 * 1.0667 = 682.67, which leaves 85.33 pixels, or 42.67 on each side.
    const float w = 640 * s, border = (768 - w) / 2;
    EXPECT_NEAR(r.origin.x, border, 1e-3);
    EXPECT_NEAR(r.origin.y, 0, 1e-3);
    EXPECT_NEAR(r.size.width, w, 1e-3);
    EXPECT_NEAR(r.size.height, 1024, 1e-3);
    EXPECT_NEAR(border, 42.6667, 1e-3);

    const CornerCase corners[] = {
        {{0, 0}, {-border / s, 960}},          // top-left of the window: in the left border
        {{768, 1024}, {640 + border / s, 0}},  // bottom-right: in the right border
        {{border, 1024}, {0, 0}},              // lower-left corner of the design area
        {{768 - border, 0}, {640, 960}},       // upper-right corner of the design area
        {{384, 512}, {320, 480}},              // centre
    };
    for (const CornerCase& c : corners) {
        expectNear(v.frameToDesign(c.pixel), c.design, "frameToDesign");
        expectNear(v.designToFrame().apply(c.design), c.pixel, "designToFrame");
    }
    // 42.667 pixels divided by 1.0667 are 40 units, left of the design's zero.
    expectNear(v.frameToDesign(Point(0, 0)), Point(-40, 960), "left border is 40 design units");
}

TEST(ViewportTest, ExactFitStretchesEachAxis) {
    Viewport v;
    v.setFrameSize(Size(720, 1280));
    // The height is about 1137.78, chosen to give the frame's aspect, so both axes scale by 1.125
    // at first.
    const Size design(640, 1280.0f * 640.0f / 720.0f);
    v.setDesignResolution(design, FitPolicy::ExactFit);
    EXPECT_EQ(v.designSize(), design);
    EXPECT_EQ(v.policy(), FitPolicy::ExactFit);
    EXPECT_FLOAT_EQ(v.scaleX(), 720.0f / 640.0f);
    EXPECT_FLOAT_EQ(v.scaleY(), 1280.0f / design.height);
    EXPECT_EQ(v.viewportRect(), Rect(0, 0, 720, 1280));

    const CornerCase corners[] = {
        {{0, 0}, {0, design.height}},
        {{720, 0}, {640, design.height}},
        {{0, 1280}, {0, 0}},
        {{720, 1280}, {640, 0}},
    };
    for (const CornerCase& c : corners) {
        expectNear(v.frameToDesign(c.pixel), c.design, "frameToDesign");
        expectNear(v.designToFrame().apply(c.design), c.pixel, "designToFrame");
    }

    // A frame of another aspect is stretched unevenly.
    v.setFrameSize(Size(640, 480));
    EXPECT_FLOAT_EQ(v.scaleX(), 1.0f);
    // The height scale is now about 0.42 while the width scale is 1. The design size stays as set
    // when the frame changes.
    EXPECT_FLOAT_EQ(v.scaleY(), 480.0f / design.height);
    expectNear(v.frameToDesign(Point(640, 0)), Point(640, design.height), "stretched corner");
}

TEST(ViewportTest, WithoutDesignResolutionTheDesignIsTheFrame) {
    Viewport v;
    v.setFrameSize(Size(300, 200));
    EXPECT_FALSE(v.hasDesignResolution());
    EXPECT_EQ(v.designSize(), Size(300, 200));
    EXPECT_FLOAT_EQ(v.scaleX(), 1);
    expectNear(v.frameToDesign(Point(0, 0)), Point(0, 200), "y flips");

    // Nonsense sizes are refused and change nothing.
    test::LogCapture log;
    // One zero side is enough for a refusal, and the viewport goes on without a design resolution.
    v.setDesignResolution(Size(0, 960), FitPolicy::ShowAll);
    EXPECT_FALSE(v.hasDesignResolution());
    v.setFrameSize(Size(-1, 5));
    EXPECT_EQ(v.frameSize(), Size(300, 200));
    EXPECT_TRUE(log.hasLine("Viewport: ignoring design resolution 0x960"));
    EXPECT_TRUE(log.hasLine("Viewport: ignoring negative frame size -1x5"));
    // A zero frame keeps an identity scale rather than dividing by zero.
    v.setFrameSize(Size(0, 0));
    // Unlike a negative size, a zero frame is accepted, so the scale has to be guarded here.
    v.setDesignResolution(Size(640, 960), FitPolicy::ShowAll);
    EXPECT_FLOAT_EQ(v.scaleX(), 1);
    EXPECT_FLOAT_EQ(v.scaleY(), 1);
}
