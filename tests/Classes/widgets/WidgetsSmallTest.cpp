// The small display widgets stepped frame by frame: StarShow's rows, smallAlert's slide and fade,
// MyNode's bar moves and callback, TipsBase's stacking, background and fades, and MyRect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/Classes/effects/EffectsFixture.h"
#include "Classes/app/LayerManage.h"
#include "Classes/widgets/MyNode.h"
#include "Classes/widgets/MyRect.h"
#include "Classes/widgets/StarShow.h"
#include "Classes/widgets/TipsBase.h"
#include "Classes/widgets/smallAlert.h"
#include "engine/core/Log.h"
#include "engine/loop/Actions.h"
#include "tests/support/LogCapture.h"
#include "engine/render/Image.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextLabel.h"
#include "engine/ui/ScrollView.h"

namespace lune::test {
namespace {

// 24 divides evenly by two and four, so the cut stars expected below are a whole 12 or 6 points
// wide.
constexpr int kStarW = 24, kStarH = 22;

// Fixture for the small widgets. SetUp builds the named layers on the fixture's scene, the helpers
// write the pictures a widget loads by name, and the tests then step frames of 1/30 s and read the
// node state back. A picture or frame has to be written before the widget that uses it is created.
class WidgetsSmallTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        layers = LayerManage::getInstance(true);
        // The base SetUp has to run first, because the layers are built on its `scene`.
        layers->initLayer(scene);
        top = layers->getLayerByName("UITOP_layer");
        // A fatal failure in SetUp makes googletest skip the test body, so the tests use `top`
        // without checking it again.
        ASSERT_NE(top, nullptr);
    }

    // A five-pointed star of `fill` on a transparent picture.
    void writeStar(const std::string& name, Rgba fill) {
        Image img(kStarW, kStarH);
        const float cx = kStarW / 2.0f, cy = kStarH / 2.0f;
        std::vector<Point> poly;
        // Ten corners, 36 degrees apart, alternate between the outer radius 11 and the inner
        // radius 4.62. k = 0 points straight up at (12, 0); k = 1 lies at 126 degrees, about
        // (9.28, 7.26). The sine is subtracted because picture rows count downward.
        for (int k = 0; k < 10; ++k) {
            const float r = (k % 2 ? 0.42f : 1.0f) * (kStarH / 2.0f);
            const float a = float(M_PI) / 2 + float(k) * float(M_PI) / 5;
            poly.emplace_back(cx + r * std::cos(a), cy - r * std::sin(a));
        }
        for (int y = 0; y < kStarH; ++y)
            for (int x = 0; x < kStarW; ++x) {
                bool in = false;
                // Sampling at the pixel's centre treats the left and right halves of the star
                // alike.
                const Point p(float(x) + 0.5f, float(y) + 0.5f);
                // Even-odd test: an edge that spans the point's row and crosses it to the right of
                // the point flips `in`, so an odd number of crossings means inside. The first
                // condition also protects the division, since an edge with both ends at the same
                // height never reaches it.
                for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
                    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
                        p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
                        in = !in;
                img.setColor(x, y, in ? fill : Rgba(0, 0, 0, 0));
            }
        FileUtils::instance().createDirectory(resources_ + "ui/common");
        // ASSERT_TRUE leaves only this helper. The calling test is marked as failed but goes on
        // running.
        ASSERT_TRUE(img.savePng(resources_ + "ui/common/" + name));
    }

    // StarShow gets the stem "star" and adds the suffix itself: _1 is the filled star, _2 the
    // empty one behind it. Their red values, 255 and 90, are what the drawing test at the end
    // tells apart.
    void writeStars() {
        writeStar("star_1.png", Rgba(255, 205, 40, 255));
        writeStar("star_2.png", Rgba(90, 90, 100, 255));
    }

    // Call this before TipsBase::create(true). The tip looks its background frame up in the shared
    // cache while it is being created and goes without a background if the frame is not there.
    void writeFrame() {
        writeSheet("ui/frames", {{"UI_frame_back.png", Rgba(40, 70, 140, 255)}}, 12, 12);
        ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("ui/frames.plist"));
    }

    // Stacking depends on content sizes alone, so a bare node with a size stands in for real
    // content and needs no picture.
    static Node* box(float w, float h) {
        Node* n = Node::create();
        n->setContentSize(Size(w, h));
        return n;
    }

    LayerManage* layers = nullptr;
    // smallAlert::CreatMe attaches itself to this layer; bars and tips are added to it by the
    // tests. The fixture does not own it.
    LayerBase* top = nullptr;
};

// ---- StarShow ---------------------------------------------------------------------------------

TEST_F(WidgetsSmallTest, HalfValueShowsTwoWholeStarsAndAHalf) {
    writeStars();
    // The arguments are the picture stem, the value of a full row, the number of stars and the gap
    // between them.
    StarShow* row = StarShow::creatStarShow("star", 100, 5, 4);
    ASSERT_EQ(row->starSize(), Size(kStarW, kStarH));
    // 50 * 5 / 100 = 2.5 stars: 1 and 2 are whole, 3 is cut to 12 points, 4 and 5 are hidden.
    row->updataShow(50);
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        // Stars are numbered from 1, not from 0.
        Sprite* s = row->star(i);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->isVisible(), i <= 3);
        if (i <= 2) {
            EXPECT_FLOAT_EQ(s->textureRect().size.width, kStarW);
        }
    }
    // Texture rectangle and content size shrink together, so the star is cropped and not squeezed.
    // The origin stays at 0, which keeps its left half.
    EXPECT_FLOAT_EQ(row->star(3)->textureRect().size.width, kStarW / 2.0f);
    EXPECT_FLOAT_EQ(row->star(3)->contentSize().width, kStarW / 2.0f);
    EXPECT_EQ(row->star(3)->textureRect().origin, Point(0, 0));
    // A later whole value restores the cut star.
    row->updataShow(80);
    for (int i = 1; i <= 4; ++i) EXPECT_FLOAT_EQ(row->star(i)->textureRect().size.width, kStarW);
    EXPECT_FALSE(row->star(5)->isVisible());
}

TEST_F(WidgetsSmallTest, LayoutsSetTheStartOfTheRow) {
    writeStars();
    const float spacing = 4;
    // 5 * 24 + 4 * 4 = 136, so the row starts at 0 for layout 1, at -68 for layout 2 and at -136
    // for layout 3.
    const float total = 5 * kStarW + 4 * spacing;
    struct Case {
        int layout;
        float startX;
    };
    for (const Case& c : std::vector<Case>{{1, 0}, {2, -total / 2}, {3, -total}}) {
        SCOPED_TRACE(c.layout);
        // The fifth argument forbids partial stars and the sixth asks for empty stars behind the
        // filled ones. Without the sixth there would be no emptyStar to compare.
        StarShow* row = StarShow::creatStarShow("star", 10, 5, spacing, false, true);
        EXPECT_EQ(row->layoutType(), 2);
        row->updataShow(3);
        // The layout changes after the value is set and updataShow is not called again, so
        // setLayoutType has to move the existing stars by itself.
        row->setLayoutType(c.layout);
        EXPECT_EQ(row->layoutType(), c.layout);
        for (int i = 1; i <= 5; ++i) {
            const float x = c.startX + float(i - 1) * (kStarW + spacing);
            EXPECT_FLOAT_EQ(row->star(i)->positionX(), x) << i;
            ASSERT_NE(row->emptyStar(i), nullptr);
            EXPECT_FLOAT_EQ(row->emptyStar(i)->positionX(), x) << i;
            // The empty stars stay visible whatever the value is; only the filled ones in front
            // are hidden or cut.
            EXPECT_TRUE(row->emptyStar(i)->isVisible());
        }
        // 3 of 10 on five stars is 1.5: one whole, one half.
        EXPECT_TRUE(row->star(2)->isVisible());
        EXPECT_FLOAT_EQ(row->star(2)->contentSize().width, kStarW / 2.0f);
        EXPECT_FALSE(row->star(3)->isVisible());
    }
}

TEST_F(WidgetsSmallTest, StarShowFractionRules) {
    writeStars();
    struct Case {
        float value;
        bool noPartial;
        int visible;       // filled stars shown
        float lastWidth;   // width of the last one shown
    };
    // The filled amount is value * 5 / 100, held between 0 and 5. 45 gives 2.25, so the third star
    // is a quarter, 6 points wide. 70 gives 3.5, and with noPartial the half is dropped. 150 stops
    // at five stars and -20 at none.
    const std::vector<Case> cases = {
        {0, false, 0, 0},          {10, false, 1, kStarW / 2.0f}, {20, false, 1, kStarW},
        {70, true, 3, kStarW},     {100, false, 5, kStarW},       {150, false, 5, kStarW},
        {-20, false, 0, 0},        {45, false, 3, kStarW / 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        StarShow* row = StarShow::creatStarShow("star", 100, 5, 2, c.noPartial);
        row->updataShow(c.value);
        int visible = 0;
        for (int i = 1; i <= 5; ++i) visible += row->star(i)->isVisible() ? 1 : 0;
        EXPECT_EQ(visible, c.visible);
        // The count alone would accept any stars; this loop requires the shown ones to be the
        // first in the row.
        for (int i = 1; i <= c.visible; ++i) EXPECT_TRUE(row->star(i)->isVisible());
        if (c.visible > 0) {
            EXPECT_FLOAT_EQ(row->star(c.visible)->contentSize().width, c.lastWidth);
        }
    }
}

TEST_F(WidgetsSmallTest, WholeOnlyRebuildsExactlyTheFullStars) {
    writeStars();
    // The last argument turns on whole-only mode. Star nodes then exist just for the full stars,
    // so star(i) returns null beyond them instead of a hidden sprite.
    StarShow* row = StarShow::creatStarShow("star", 100, 5, 6, false, true, true);
    row->setLayoutType(1);
    // The order makes the row grow, shrink, empty and fill again, so nodes left over from an
    // earlier value would show up in the counts.
    for (float value : {60.f, 99.f, 20.f, 0.f, 100.f}) {
        SCOPED_TRACE(value);
        row->updataShow(value);
        // The fraction is cut off, not rounded: 99 gives 4.95 and therefore four stars.
        const int f = int(value * 5 / 100);
        int filled = 0, backs = 0;
        // Counting the children directly finds duplicates that a lookup by number could hide.
        // Filled stars carry tags 1 to 5, and empty ones have tags above kBackTagBase.
        for (Node* child : row->children()) {
            if (child->tag() >= 1 && child->tag() <= 5) ++filled;
            if (child->tag() > StarShow::kBackTagBase && child->isVisible()) ++backs;
        }
        EXPECT_EQ(filled, f);
        EXPECT_EQ(backs, f);
        for (int i = 1; i <= f; ++i) {
            ASSERT_NE(row->star(i), nullptr);
            EXPECT_TRUE(row->star(i)->isVisible());
            EXPECT_FLOAT_EQ(row->star(i)->contentSize().width, kStarW);
            EXPECT_FLOAT_EQ(row->star(i)->positionX(), float(i - 1) * (kStarW + 6));
        }
        EXPECT_EQ(row->star(f + 1), nullptr);
    }
    // Centred over the stars laid out, not over all five.
    row->setLayoutType(2);
    row->updataShow(60);
    // Three stars take 3 * 24 + 2 * 6 = 84, so the first starts at -42. Centring over five would
    // start it at -72.
    EXPECT_FLOAT_EQ(row->star(1)->positionX(), -(3 * kStarW + 2 * 6) / 2.0f);
}

TEST_F(WidgetsSmallTest, StarShowWithoutPicturesDoesNotBreak) {
    log.clear();
    StarShow* row = StarShow::creatStarShow("absent", 100, 3, 2, false, true);
    // With no picture the star size is zero, yet the star nodes must still exist so that setting a
    // value has something to work on.
    row->updataShow(50);
    EXPECT_EQ(row->starSize(), Size());
    EXPECT_NE(row->star(1), nullptr);
    EXPECT_TRUE(log.contains("absent_1.png"));
}

// ---- smallAlert -------------------------------------------------------------------------------

TEST_F(WidgetsSmallTest, SmallAlertSlidesFadesAndLeaves) {
    Image pic(16, 16, 0xff303030u);
    FileUtils::instance().createDirectory(resources_ + "ui/common");
    ASSERT_TRUE(pic.savePng(resources_ + "ui/common/small_loading_back.png"));
    smallAlert* alert = smallAlert::CreatMe("Not open yet");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->parent(), top);
    EXPECT_EQ(alert->contentSize(), Size(640, 960));
    Node* back = alert->background();
    ASSERT_NE(dynamic_cast<NineSliceSprite*>(back), nullptr);
    // One line: max(50, label height + 22); a line of the packaged font at 25 is 28 or 29 high.
    const float lineH = alert->label()->contentSize().height;
    EXPECT_LT(lineH, 2 * 25);
    EXPECT_NEAR(back->contentSize().height, 50, 1.0);
    EXPECT_EQ(back->contentSize(), Size(420, std::max(50.0f, lineH + 22)));
    EXPECT_EQ(back->anchorPoint(), Point(0.5f, 0));
    // It rises under the top band and a timed level's clock.
    EXPECT_EQ(back->position(), Point(320, 960 - 355));
    EXPECT_EQ(back->opacity(), 80);
    TextLabel* label = alert->label();
    EXPECT_EQ(label->parent(), back);
    EXPECT_EQ(label->position(), Point(210, 10));
    EXPECT_EQ(label->fontSize(), 25);
    EXPECT_EQ(label->wrapWidth(), 420);

    struct Mark {
        int frame;  // frames of 1/30 s since shown
        float y;
        uint8_t opacity;
    };
    const std::vector<Mark> marks = {
        {6, 960 - 355 + 50 * 6 / 15.0f, 0},  // opacity mid-fade, checked in the next test
        {12, 960 - 355 + 50 * 12 / 15.0f, 255},
        {15, 960 - 305, 255},
        {30, 960 - 305, 255},
        {48, 960 - 305, 255},
        {51, 960 - 305, 0},
        {60, 960 - 305 + 50 * 9 / 15.0f, 113},
        {63, 960 - 305 + 50 * 12 / 15.0f, 113},
    };
    int at = 0;
    for (const Mark& m : marks) {
        stepFrames(m.frame - at);
        at = m.frame;
        SCOPED_TRACE(m.frame);
        ASSERT_EQ(alert->parent(), top);
        EXPECT_NEAR(back->positionY(), m.y, 0.01);
        if (m.opacity) {
            EXPECT_EQ(back->opacity(), m.opacity);
            EXPECT_EQ(label->opacity(), m.opacity);
        }
    }
    stepFrames(2);  // 65
    ASSERT_EQ(alert->parent(), top);
    stepFrames(1);  // 66 frames = 2.2 s
    EXPECT_EQ(top->childCount(), 0u);
}

TEST_F(WidgetsSmallTest, SmallAlertFadeInAndOutMidway) {
    smallAlert* alert = smallAlert::CreatMe("x");
    Node* back = alert->background();
    stepFrames(6);  // 0.2 s of 0.4: halfway from 80 to 255
    // Halfway is 167.5, which an integer opacity cannot hold, hence the tolerance of 1.
    EXPECT_NEAR(back->opacity(), 80 + (255 - 80) / 2.0, 1.0);
    // Only the background fades in; the label is opaque from the start. On the way out both fade
    // together.
    EXPECT_EQ(alert->label()->opacity(), 255);
    // 6 + 48 = 54 frames, the middle of the fade that runs from frame 48 to 60. The expected
    // opacity is 113 + 71 = 184.
    stepFrames(48);  // 1.8 s: halfway from 255 to 113
    EXPECT_NEAR(back->opacity(), 113 + (255 - 113) / 2.0, 1.0);
    EXPECT_NEAR(alert->label()->opacity(), 113 + (255 - 113) / 2.0, 1.0);
}

TEST_F(WidgetsSmallTest, SmallAlertWithoutItsPictureOrLongText) {
    log.clear();
    smallAlert* alert = smallAlert::CreatMe(
        "A much longer message that cannot fit on one line of four hundred and twenty points at this size");
    Node* back = alert->background();
    ASSERT_NE(back, nullptr);
    // One line is at most 29 high, so more than 40 means that the text has wrapped. The label
    // height plus 22 is then above the minimum of 50 and sets the box height.
    EXPECT_GT(alert->label()->contentSize().height, 40);
    EXPECT_FLOAT_EQ(back->contentSize().height, alert->label()->contentSize().height + 22);
    EXPECT_TRUE(log.contains("small_loading_back.png"));
    // Neither the longer text nor the absent picture changes the life of 66 frames.
    stepFrames(66);
    EXPECT_EQ(top->childCount(), 0u);
}

// ---- MyNode -----------------------------------------------------------------------------------

class BarTest : public WidgetsSmallTest {
protected:
    void SetUp() override {
        WidgetsSmallTest::SetUp();
        // One bar is shared by the animators of a test. MyNode counts the fill from 0 to 1, while
        // the bar's percentage runs from 0 to 100.
        bar = ProgressTimer::create(Sprite::create());
        bar->setType(ProgressTimer::Type::Bar);
        top->addChild(bar);
    }
    // Frames of 1/30 s until the animator has arrived.
    int framesToArrive(MyNode* n) {
        int frames = 0;
        // The limit of 1000 turns an animator that never arrives into a wrong frame count instead
        // of an endless loop.
        while (n->isActive() && frames < 1000) {
            stepFrames(1);
            ++frames;
        }
        return frames;
    }
    ProgressTimer* bar = nullptr;
};

TEST_F(BarTest, MoveTimesFollowTheFullBarTimeAndTheLongestMove) {
    struct Case {
        float T, M;
        int frames;  // at 30 a second
    };
    // The move covers 0.5 of the bar and takes the larger of 0.5 * T and M seconds. T 1 with M 2
    // gives 2 s, or 60 frames; with M 0.3 the 0.5 s of the bar's own speed wins, or 15 frames.
    for (const Case& c : std::vector<Case>{{1, 0, 15}, {1, 2, 60}, {1, 0.3f, 15}, {2, 0, 30}, {1, 0.5f, 15}}) {
        SCOPED_TRACE(testing::Message() << "T " << c.T << " M " << c.M);
        MyNode* n = MyNode::creatMe(bar, 0, c.T, c.M);
        ASSERT_EQ(n->parent(), top);
        // The jump puts the start at 0.2 without using any frames, so the measured move to 0.7 is
        // the same in each case.
        n->beginJindu(0.2f, true);
        n->beginJindu(0.7f);
        EXPECT_EQ(n->direction(), 1);
        EXPECT_EQ(framesToArrive(n), c.frames);
        EXPECT_FLOAT_EQ(n->current(), 0.7f);
        EXPECT_FLOAT_EQ(bar->percentage(), 70);
        // The next case drives the same bar, so this animator is stopped and taken out of the tree
        // first.
        n->DeleteMe();
        n->removeFromParent();
    }
}

TEST_F(BarTest, BarFollowsTheFillOnTheWay) {
    MyNode* n = MyNode::creatMe(bar, 0.8f, 1, 0);
    // The second argument of creatMe is a target, not a starting fill: the animator begins at 0
    // and sets off toward 0.8 at once.
    EXPECT_EQ(n->current(), 0);
    stepFrames(6);  // 0.2 s
    EXPECT_NEAR(bar->percentage(), 20, 0.01);
    // 6 + 18 = 24 frames, or 0.8 s, just enough for 0.8 of a bar that fills in 1 s.
    stepFrames(18);
    EXPECT_FALSE(n->isActive());
    EXPECT_NEAR(bar->percentage(), 80, 0.01);
    // Downward, slowed to 2 s by the longest move.
    MyNode* slow = MyNode::creatMe(bar, 0, 1, 2);
    slow->beginJindu(0.8f, true);
    slow->beginJindu(0.6f);
    EXPECT_EQ(slow->direction(), -1);
    // The distance of 0.2 would take 0.2 s at the bar's own speed. Stretched to 2 s, it moves at
    // 0.1 a second.
    EXPECT_FLOAT_EQ(slow->rate(), 0.1f);
    stepFrames(30);
    EXPECT_NEAR(slow->current(), 0.7f, 1e-4);
    EXPECT_EQ(framesToArrive(slow), 30);
}

TEST_F(BarTest, JumpSetsTheFillAtOnce) {
    MyNode* n = MyNode::creatMe(bar, 0, 1, 0);
    stepFrames(1);
    n->beginJindu(0.9f, true);
    EXPECT_FLOAT_EQ(n->current(), 0.9f);
    // The fill went up from 0 to 0.9, yet the direction reads -1, so after a jump it does not tell
    // which way the fill went.
    EXPECT_EQ(n->direction(), -1);
    // The jump changes the fill within the call, but the animator needs one more frame to become
    // idle.
    stepFrames(1);
    EXPECT_FALSE(n->isActive());
    EXPECT_FLOAT_EQ(bar->percentage(), 90);
}

TEST_F(BarTest, CallbackRunsOnceAndTheAnimatorGoes) {
    int calls = 0;
    MyNode* n = MyNode::creatMe(bar, 0.5f, 1, 0, [&] { ++calls; });
    // The animator leaves the tree after its callback, which could free it. The extra reference
    // keeps it readable for the checks and is given back at the end.
    n->retain();
    stepFrames(15);
    EXPECT_FALSE(n->isActive());
    EXPECT_EQ(calls, 0);  // the frame that arrives only moves
    // Arrival and callback fall on separate frames: 15 frames cover the move to 0.5, and the 16th
    // runs the callback and removes the node.
    stepFrames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(n->parent(), nullptr);
    stepFrames(30);
    EXPECT_EQ(calls, 1);
    n->release();
}

TEST_F(BarTest, WithoutCallbackItStaysIdleUntilTheNextMove) {
    MyNode* n = MyNode::creatMe(bar, 0.3f, 1, 0);
    // The move needs 9 frames. The other 21 show that an animator without a callback remains in
    // the tree.
    stepFrames(30);
    EXPECT_EQ(n->parent(), top);
    EXPECT_FALSE(n->isActive());
    EXPECT_NEAR(bar->percentage(), 30, 0.01);
    n->beginJindu(0.6f);
    EXPECT_EQ(framesToArrive(n), 9);
    EXPECT_NEAR(bar->percentage(), 60, 0.01);
    // DeleteMe stops the updates: a new move no longer advances.
    n->DeleteMe();
    // beginJindu can still be called after DeleteMe, but no update carries the fill on from 0.6.
    n->beginJindu(1.0f);
    stepFrames(10);
    EXPECT_NEAR(n->current(), 0.6f, 1e-5);
}

TEST_F(BarTest, ScrollViewWidthFollowsAnUpwardFill) {
    UIScrollView* view = UIScrollView::create();
    view->setContentSize(Size(10, 20));
    view->setInnerContainerSize(Size(200, 20));
    top->addChild(view);
    MyNode* n = MyNode::creatMe(bar, 0.5f, 1, 0, nullptr, view);
    stepFrames(15);
    // The width is the fill times the inner container's width: 0.5 * 200 = 100. The height is left
    // alone.
    EXPECT_NEAR(view->contentSize().width, 100, 0.01);
    EXPECT_EQ(view->contentSize().height, 20);
    n->beginJindu(0.2f);
    // The move down needs only 9 of these frames. If the width followed it, the view would end at
    // 40.
    stepFrames(15);
    EXPECT_NEAR(n->current(), 0.2f, 1e-5);
    EXPECT_NEAR(view->contentSize().width, 100, 0.01);  // only upward moves widen it
}

// ---- TipsBase ---------------------------------------------------------------------------------

TEST_F(WidgetsSmallTest, TipsStackNodesDownwardWithTags) {
    const float gap = 3;
    TipsBase* tip = TipsBase::create(false, 10, 10, gap);
    EXPECT_EQ(tip->anchorPoint(), Point(0, 0));
    // Tips and the nodes added to them start fully transparent; beginShow is what brings them up.
    EXPECT_EQ(tip->opacity(), 0);
    const std::vector<Size> sizes = {{50, 20}, {80, 10}, {30, 15}};
    const std::vector<std::string> names = {"name", "attack", "skill"};
    float y = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        Node* n = box(sizes[i].width, sizes[i].height);
        EXPECT_EQ(tip->addShowObject(n, names[i]), int(i) + 1);
        EXPECT_EQ(n->tag(), int(i) + 1);
        EXPECT_EQ(n->anchorPoint(), Point(0, 1));
        EXPECT_EQ(n->position(), Point(0, y)) << i;
        EXPECT_EQ(n->opacity(), 0);
        // Each node hangs from its top left corner below the previous one. The tops are at 0, -23
        // and -36, and y ends at -54.
        y -= sizes[i].height + gap;
    }
    EXPECT_EQ(tip->showCount(), 3);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(tip->nameTags().at(names[i]), int(i) + 1);
        EXPECT_EQ(tip->getObjByTagName(names[i])->tag(), int(i) + 1);
    }
    EXPECT_EQ(tip->getObjByTagName("none"), nullptr);
    // The rectangle is as wide as the widest node, 80, and its height of 54 includes the gap after
    // the last node.
    EXPECT_EQ(tip->myRect(), Rect(0, y, 80, -y));

    tip->removeShowObject("skill");
    EXPECT_EQ(tip->getObjByTagName("skill"), nullptr);
    EXPECT_EQ(tip->myRect(), Rect(0, -(20 + 10 + 2 * gap), 80, 20 + 10 + 2 * gap));
    // Taking away the last node frees its room, so the new one starts from -36, moved by the
    // offsets to (5, -38). Its tag is 4: the 3 of the removed node is not used again.
    EXPECT_EQ(tip->addShowObject(box(10, 10), "more", 5, 2), 4);
    EXPECT_EQ(tip->getObjByTagName("more")->position(), Point(5, -(20 + 10 + 2 * gap) - 2));
    // A null node is refused with 0, which cannot be mistaken for a tag because tags start at 1.
    EXPECT_EQ(tip->addShowObject(nullptr, "null"), 0);
}

TEST_F(WidgetsSmallTest, FramedTipCoversTheContentWithMargins) {
    writeFrame();
    TipsBase* tip = TipsBase::create(true, 12, 8, 2);
    ASSERT_TRUE(tip->hasBack());
    NineSliceSprite* back = tip->back();
    EXPECT_EQ(back->anchorPoint(), Point(0, 1));
    // The content starts at (0, 0) and runs downward, so the background's top left corner lies one
    // margin to the left and one above it.
    EXPECT_EQ(back->position(), Point(-12, 8));
    Node* deco = box(40, 6);
    tip->setDecoration(deco);
    tip->addShowObject(box(100, 30), "a");
    tip->addShowObject(box(60, 20), "b");
    // The background and decoration are left out of the rectangle.
    EXPECT_EQ(tip->myRect(), Rect(0, -54, 100, 54));
    // 100 + 2 * 12 = 124 wide and 54 + 2 * 8 = 70 high. The background grows as nodes are added,
    // while its top left corner stays put.
    EXPECT_EQ(back->contentSize(), Size(124, 70));
    EXPECT_EQ(back->position(), Point(-12, 8));
    // The decoration is stretched to 8 less than the background's width: 116 / 40 is a scale of
    // 2.9.
    EXPECT_FLOAT_EQ(deco->scaleX() * 40, 124 - 8);
    EXPECT_EQ(tip->addShowObject(box(1, 1), "c"), 3);  // tags ignore the background and decoration

    // A frame that is missing only loses the background.
    SpriteFrameCache::instance().removeAllSpriteFrames();
    TipsBase* plain = TipsBase::create(true);
    EXPECT_FALSE(plain->hasBack());
    EXPECT_EQ(plain->back(), nullptr);
}

TEST_F(WidgetsSmallTest, BeginShowAndOutShowFadeEverythingThenRemove) {
    writeFrame();
    TipsBase* tip = TipsBase::create(true);
    Node* deco = box(10, 4);
    tip->setDecoration(deco);
    Node* line = box(50, 20);
    Node* inner = box(5, 5);
    // `inner` is not added to the tip itself, only to `line`. Starting it at 0 makes its later
    // rise proof that the fade reaches nested children.
    inner->setOpacity(0);
    line->addChild(inner);
    tip->addShowObject(line, "line");
    top->addChild(tip);
    tip->beginShow();
    stepFrames(3);  // halfway
    EXPECT_NEAR(tip->opacity(), 127.5, 1.0);
    EXPECT_NEAR(inner->opacity(), 127.5, 1.0);
    stepFrames(3);
    for (Node* n : {static_cast<Node*>(tip), line, inner, static_cast<Node*>(tip->back())}) EXPECT_EQ(n->opacity(), 255);
    // The decoration has its own final opacity of 229 and does not become fully opaque like the
    // rest.
    EXPECT_EQ(deco->opacity(), 229);

    // Another action on a node survives the fades' restarts.
    line->runAction(act::moveBy(10, Point(100, 0)));
    tip->outShow();
    EXPECT_TRUE(tip->isFadingOut());
    // Four of the nine frames of the fade out, so the removal is still pending when beginShow is
    // called.
    stepFrames(4);
    // Shown again before it is gone: the fade out and its removal are cancelled.
    tip->beginShow();
    EXPECT_FALSE(tip->isFadingOut());
    // 15 frames go past both the 6 of the fade in and the point where the cancelled removal would
    // have happened.
    stepFrames(15);
    EXPECT_EQ(tip->parent(), top);
    EXPECT_EQ(tip->opacity(), 255);
    // Only the move is left: the finished fades are gone and have not piled up on the node.
    EXPECT_EQ(line->numberOfRunningActions(), 1u);

    tip->outShow();
    stepFrames(8);
    EXPECT_EQ(tip->parent(), top);
    EXPECT_GT(line->opacity(), 0);
    stepFrames(1);  // 0.3 s
    EXPECT_EQ(top->childCount(), 0u) << "faded out and removed";
}

TEST_F(WidgetsSmallTest, DeleteMeAndMoveEvent) {
    TipsBase* tip = TipsBase::create();
    tip->addShowObject(box(10, 10), "a");
    top->addChild(tip);
    tip->moveEvent(Point(33, 44));
    EXPECT_EQ(tip->position(), Point(33, 44));
    // deleteMe takes the tip off its parent, which could free it, so the test holds a reference
    // until the checks are done.
    tip->retain();
    tip->beginShow();
    tip->deleteMe();
    EXPECT_EQ(tip->parent(), nullptr);
    // deleteMe also empties the list of names and the content, even with a fade in under way.
    EXPECT_EQ(tip->getObjByTagName("a"), nullptr);
    EXPECT_EQ(tip->myRect(), Rect());
    tip->release();
}

// ---- MyRect -----------------------------------------------------------------------------------

TEST_F(WidgetsSmallTest, MyRectHoldsOneRectangle) {
    MyRect* r = MyRect::create();
    EXPECT_EQ(r->getRect(), Rect());
    r->setRect(Rect(1, 2, 3, 4));
    EXPECT_EQ(r->getRect(), Rect(1, 2, 3, 4));
    EXPECT_EQ(MyRect::create(Rect(5, 6, 7, 8))->getRect(), Rect(5, 6, 7, 8));
}

// ---- A picture to look at ---------------------------------------------------------------------

TEST_F(WidgetsSmallTest, DrawsAStarRowAndAFramedTip) {
    writeStars();
    writeFrame();
    Layer* root = Layer::create();
    StarShow* row = StarShow::creatStarShow("star", 5, 5, 4, false, true);
    // The full value is 5 on five stars, so 2.5 again means two whole stars and a half.
    row->updataShow(2.5f);
    row->setPosition(160, 200);
    root->addChild(row);

    TipsBase* tip = TipsBase::create(true, 10, 8, 4);
    tip->addShowObject(TextLabel::create("Fire bead", "", 18), "name");
    tip->addShowObject(TextLabel::create("Attack 120", "", 14), "attack");
    Sprite* swatch = Sprite::create("ui/common/star_1.png");
    tip->addShowObject(swatch, "star");
    tip->setPosition(40, 130);
    // Tips start transparent and no fade is run here, so the tip and its direct children are made
    // opaque by hand before drawing.
    tip->setOpacity(255);
    for (Node* n : tip->children()) n->setOpacity(255);
    root->addChild(tip);

    const Image img = drawNode(root, 320, 240, Rgba(20, 20, 20, 255));
    ASSERT_TRUE(img.savePng("/tmp/smallwidgets.png"));
    // The row is centred on x = 160: the left half of the third star is filled, its right half shows
    // the empty star.
    const float start = 160 - (5 * kStarW + 16) / 2.0f;
    // The row is 136 wide and starts at 160 - 68 = 92, which puts the third star at 92 + 56 = 148
    // and its cut at 160.
    const int third = int(start + 2 * (kStarW + 4));
    // The two samples are 3 points to either side of the cut, at x 157 and 163. Scene heights
    // count from the bottom and picture rows from the top, so y 200 is row 40.
    const Rgba filled = img.colorAt(third + kStarW / 2 - 3, 240 - 200);
    const Rgba empty = img.colorAt(third + kStarW / 2 + 3, 240 - 200);
    EXPECT_GT(filled.r, 200);
    EXPECT_LT(empty.r, 120);
}

}  // namespace
}  // namespace lune::test
