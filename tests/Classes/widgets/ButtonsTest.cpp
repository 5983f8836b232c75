// The game's touch widgets driven by real touches through the dispatcher: MyButton's 40-point
// give-up, UILuaButton's tap rule and item order, ButtonModule's caption, CustomScrollView's
// touch rectangle, moved flag and travel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/widgets/ButtonModule.h"
#include "Classes/widgets/CustomScrollView.h"
#include "tests/Classes/effects/EffectsFixture.h"
#include "Classes/loader/GameVersion.h"
#include "Classes/loader/LanManager.h"
#include "Classes/widgets/MyButton.h"
#include "Classes/widgets/MyMenuItem.h"
#include "Classes/widgets/UILuaButton.h"
#include "engine/core/NotificationCenter.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"
#include "engine/loop/Loop.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/TextLabel.h"
#include "engine/ui/UILayer.h"

namespace lune::test {
namespace {

// A plain node of a given size: the item's picture in touch tests.
Node* box(float w, float h) {
    Node* n = Node::create();
    n->setContentSize(Size(w, h));
    return n;
}

class ButtonsTest : public EffectsFixture {
protected:
    // The language manager may not exist in a given test, hence the check. It is deleted so that
    // texts written by one test don't reach the next, and the resource map goes back to an empty
    // object for the same reason. The base teardown comes last.
    void TearDown() override {
        if (LanManager::peekInstance()) LanManager::peekInstance()->deleteMe();
        GameVersion::setResMap(Json::Value(Json::objectValue));
        EffectsFixture::TearDown();
    }

    // A 100 x 60 button centred at (200, 300) counting its activations.
    MyButton* addButton(int* fired) {
        // The button covers x 150 to 250 and y 270 to 330, which the touch points in the tests
        // rely on. The callback keeps the `fired` pointer, so the counter has to live as long as
        // the button can be touched.
        MyButton* b = MyButton::creatMyButton(box(100, 60), box(100, 60), &owner, [fired](MenuItem*) { ++*fired; },
                                              true);
        b->setPosition(200, 300);
        scene->addChild(b);
        return b;
    }

    // Presses at `start`, moves through `path` (offsets from the start), releases at the last.
    static void drag(Point start, const std::vector<Point>& path) {
        // An empty path sends no move at all: the touch begins and ends at `start`, which is a
        // plain tap. Offsets are taken from `start`, not from the point before.
        TouchDispatcher& touches = TouchDispatcher::instance();
        touches.touchBegan(start);
        Point last = start;
        for (Point p : path) {
            last = start + p;
            touches.touchMoved(last);
        }
        touches.touchEnded(last);
    }

    void writeLanguage(const std::string& texts) {
        // The configuration names the language en, and the second file holds its texts. `texts` is
        // inserted as it stands, so it has to be well-formed XML elements.
        writeFile(resources_ + "config/config.xml", "<config><app_language>en</app_language></config>");
        writeFile(resources_ + "config/language_en.xml", "<lan>" + texts + "</lan>");
    }

    Object owner;
};

TEST_F(ButtonsTest, MyButtonGivesUpBeyondFortyPointsUnlessClickWithMove) {
    struct Case {
        const char* name;
        std::vector<Point> path;
        bool clickWithMove;
        bool fires;
    };
    // The limit is a straight distance: (-30, 30) is only 30 on each axis but about 42.4 long, so
    // it gives up. Exactly 40 is still accepted. At 41 to the right x is 241, still inside the
    // edge at 250, so it is the distance that ends the press, not leaving the item. With
    // clickWithMove on, the place of release decides: (3, 3) is on the item, while 80 to the right
    // is x 280, off it.
    const std::vector<Case> cases = {
        {"tap", {}, false, true},
        {"40 away and back", {Point(20, 0), Point(40, 0), Point(0, 0)}, false, true},
        {"41 away and back", {Point(20, 0), Point(41, 0), Point(0, 0)}, false, false},
        {"41 away and back, click with move", {Point(20, 0), Point(41, 0), Point(0, 0)}, true, true},
        {"diagonal 42 away and back", {Point(-24, 24), Point(-30, 30), Point(1, 1)}, false, false},
        {"41 down and back", {Point(0, -41), Point(0, 0)}, false, false},
        {"off the item and back, click with move", {Point(80, 0), Point(200, 90), Point(3, 3)}, true, true},
        {"released off the item, click with move", {Point(80, 0)}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int fired = 0;
        MyButton* b = addButton(&fired);
        b->setClickWithMove(c.clickWithMove);
        drag(Point(200, 300), c.path);
        EXPECT_EQ(fired, c.fires ? 1 : 0);
        // Whatever the outcome, the release has to leave the button unpressed and ready for
        // another touch.
        EXPECT_FALSE(b->item()->isSelected());
        EXPECT_FALSE(b->isTracking());
        // The button leaves the scene before the next round, as it would otherwise take that
        // round's touch too and count into a `fired` that no longer exists.
        b->removeFromParent();
    }
}

TEST_F(ButtonsTest, MyButtonShowsThePressUntilItIsGivenUp) {
    int fired = 0;
    MyButton* b = addButton(&fired);
    TouchDispatcher& touches = TouchDispatcher::instance();
    touches.touchBegan(Point(180, 290));
    EXPECT_TRUE(b->isTracking());
    EXPECT_TRUE(b->item()->isSelected());
    // Selecting the item swaps its pictures, so exactly one of the two is visible at a time.
    EXPECT_TRUE(b->item()->selectedImage()->isVisible());
    EXPECT_FALSE(b->item()->normalImage()->isVisible());
    touches.touchMoved(Point(180, 331));  // 41 up: given up, and it stays given up
    EXPECT_FALSE(b->item()->isSelected());
    // Giving up drops the selected item, so the release has nothing to activate.
    EXPECT_EQ(b->selectedItem(), nullptr);
    touches.touchMoved(Point(180, 290));
    EXPECT_FALSE(b->item()->isSelected());
    EXPECT_TRUE(b->item()->normalImage()->isVisible());
    // The finger is back on the item here, so a button that looked just at the release point would
    // wrongly fire.
    touches.touchEnded(Point(180, 290));
    EXPECT_EQ(fired, 0);
    // A cancelled press fires nothing either.
    touches.touchBegan(Point(200, 300));
    touches.touchCancelled();
    EXPECT_FALSE(b->item()->isSelected());
    EXPECT_EQ(fired, 0);
    // Giving up and cancelling last for one touch. The next tap works as usual.
    drag(Point(200, 300), {});
    EXPECT_EQ(fired, 1);
}

TEST_F(ButtonsTest, MyButtonRefusesTouchesItShouldNotTake) {
    struct Case {
        const char* name;
        // The lambdas in the table capture nothing, which lets them convert to plain function
        // pointers.
        void (*setUp)(MyButton* b, Node* parent);
        Point at;
    };
    // The first point is one past the right edge at 250. The other rows touch the centre, so there
    // the refusal comes from the state that setUp puts in place.
    const std::vector<Case> cases = {
        {"outside the item", [](MyButton*, Node*) {}, Point(251, 300)},
        {"hidden button", [](MyButton* b, Node*) { b->setVisible(false); }, Point(200, 300)},
        {"hidden ancestor", [](MyButton*, Node* p) { p->setVisible(false); }, Point(200, 300)},
        {"disabled button", [](MyButton* b, Node*) { b->setEnabled(false); }, Point(200, 300)},
        {"disabled item", [](MyButton* b, Node*) { b->item()->setEnabled(false); }, Point(200, 300)},
        {"hidden item", [](MyButton* b, Node*) { b->item()->setVisible(false); }, Point(200, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int fired = 0;
        // Each case gets its own parent, so hiding an ancestor doesn't affect the scene or the
        // cases that follow.
        Node* parent = Node::create();
        scene->addChild(parent);
        MyButton* b = MyButton::creatMyButton(box(100, 60), nullptr, &owner, [&](MenuItem*) { ++fired; }, false);
        b->setPosition(200, 300);
        parent->addChild(b);
        // The state is changed after the button has been attached, because one case hides the
        // parent.
        c.setUp(b, parent);
        TouchDispatcher::instance().touchBegan(c.at);
        EXPECT_FALSE(b->isTracking());
        // No claimer means that the press was refused at the start, which is stricter than
        // claiming it and then not firing.
        EXPECT_EQ(TouchDispatcher::instance().claimerCount(), 0u);
        TouchDispatcher::instance().touchEnded(c.at);
        EXPECT_EQ(fired, 0);
        parent->removeFromParent();
    }
}

TEST_F(ButtonsTest, MyButtonNeverSwallowsAndAClearedTargetFiresNothing) {
    int below = 0, fired = 0;
    Node* under = Node::create();
    scene->addChild(under);
    TouchListener* l = TouchListener::create();
    l->onBegan = [&](Touch*) {
        ++below;
        // Returning true claims the touch, so `below` counts the presses that got past the button.
        return true;
    };
    TouchDispatcher::instance().addListener(l, under);
    MyButton* b = addButton(&fired);  // drawn over `under`, made with swallow on
    // The request is remembered, but the listener isn't told to swallow. That is why both
    // listeners claim the touch below, giving a count of 2.
    EXPECT_TRUE(b->swallowRequested());
    EXPECT_FALSE(b->touchListener()->swallow);
    TouchDispatcher::instance().touchBegan(Point(200, 300));
    EXPECT_EQ(TouchDispatcher::instance().claimerCount(), 2u);
    TouchDispatcher::instance().touchEnded(Point(200, 300));
    EXPECT_EQ(below, 1);
    EXPECT_EQ(fired, 1);

    EXPECT_EQ(b->item()->getTarget(), &owner);
    // The callback is still set after this. Without a target the item doesn't call it, so the tap
    // that follows leaves the count at 1.
    b->item()->setTargetNull();
    EXPECT_EQ(b->item()->getTarget(), nullptr);
    drag(Point(200, 300), {});
    EXPECT_EQ(fired, 1);
    // Made without a target it never fires.
    MyMenuItem* orphan = MyMenuItem::create(box(10, 10), nullptr, nullptr, [&](MenuItem*) { ++fired; });
    orphan->activate();
    EXPECT_EQ(fired, 1);
}

TEST_F(ButtonsTest, MyButtonFromFramesAndFromNodes) {
    // Both frames are 30 x 20, and the sheet has to be loaded before a button can be made from
    // frame names.
    writeSheet("ui/btn", {{"btn_n.png", Rgba(200, 40, 40, 255)}, {"btn_s.png", Rgba(40, 200, 40, 255)}}, 30, 20);
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("ui/btn.plist"));
    int fired = 0;
    MyButton* framed = MyButton::creatMyButton("btn_n.png", "btn_s.png", &owner, [&](MenuItem*) { ++fired; }, true);
    ASSERT_NE(framed, nullptr);
    // The item takes its size from the frame, so the touch area follows the picture.
    EXPECT_EQ(framed->item()->contentSize(), Size(30, 20));
    ASSERT_NE(framed->item()->selectedImage(), nullptr);
    framed->setPosition(50, 50);
    scene->addChild(framed);
    std::vector<Object*> pressed;
    // A press is announced as "pressBtn" with the item's normal picture as the object, not the
    // button or the item. Observers that compare pointers depend on this.
    NotificationCenter::instance().addObserver(&owner, "pressBtn", nullptr, [&](Object* o) { pressed.push_back(o); });
    drag(Point(64, 59), {});  // 14 right, 9 up of the centre: inside a 30 x 20 item
    EXPECT_EQ(fired, 1);
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0], framed->item()->normalImage());
    // This is 16 right of the centre, and half the width is 15.
    drag(Point(66, 50), {});  // outside
    EXPECT_EQ(fired, 1);
    // The observer's lambda refers to the local vector `pressed`, so it is removed before the test
    // ends.
    NotificationCenter::instance().removeAllObservers(&owner);

    // Without a normal picture there is no button, whether a frame name isn't found or the node is
    // null.
    EXPECT_EQ(MyButton::creatMyButton("nowhere.png", "btn_s.png", &owner, nullptr, true), nullptr);
    EXPECT_EQ(MyButton::creatMyButton(nullptr, box(4, 4), &owner, nullptr, true), nullptr);
    // The selected picture is optional, and the size comes from the normal one.
    MyButton* noded = MyButton::creatMyButton(box(70, 40), nullptr, &owner, nullptr, false);
    ASSERT_NE(noded, nullptr);
    EXPECT_EQ(noded->contentSize(), Size(70, 40));
    EXPECT_FALSE(noded->isClickWithMove());
}

TEST_F(ButtonsTest, UILuaButtonFiresOnlyOnATap) {
    struct Case {
        Point release;
        bool fires;
    };
    // Each axis is judged on its own and has to stay under 20. (-19, -19) fires although it is
    // about 26.9 long, whereas (20, 0) doesn't. This differs from the single distance that
    // MyButton uses. The row (19, 25) shows that one axis over the limit is enough to refuse.
    const std::vector<Case> cases = {
        {Point(25, 0), false}, {Point(-25, 0), false}, {Point(0, 25), false},  {Point(0, -25), false},
        {Point(20, 0), false}, {Point(0, 20), false},  {Point(19, 0), true},   {Point(0, 19), true},
        {Point(-19, -19), true}, {Point(19, 25), false}, {Point(0, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "released at (" << c.release.x << ", " << c.release.y << ")");
        int fired = 0;
        UILuaButton* menu = UILuaButton::create();
        // The item reaches 60 to each side of its centre, so the detour to (40, 40) and the
        // release points stay on it. A refusal therefore comes from the tap rule and not from
        // leaving the item.
        MyMenuItem* item = MyMenuItem::create(box(120, 120), nullptr, &owner, [&](MenuItem*) { ++fired; });
        item->setPosition(300, 400);
        menu->addItem(item);
        scene->addChild(menu);
        // Wander well away first: only where the finger ends counts.
        drag(Point(300, 400), {Point(40, 40), c.release});
        EXPECT_EQ(fired, c.fires ? 1 : 0);
        EXPECT_FALSE(item->isSelected());
        EXPECT_FALSE(menu->isTracking());
        // The menu is taken out so that the next round's touch meets just one item, with its own
        // counter.
        menu->removeFromParent();
    }
}

TEST_F(ButtonsTest, UILuaButtonPicksTheLastAddedItemFirst) {
    std::string fired;
    UILuaButton* menu = UILuaButton::create();
    auto add = [&](const char* name, Point at, int z) {
        // Each item appends its own name, so the string shows which items fired and how often.
        MyMenuItem* item = MyMenuItem::create(box(60, 60), nullptr, &owner, [&fired, name](MenuItem*) { fired += name; });
        item->setPosition(at);
        menu->addChild(item, z);
        return item;
    };
    // The items are 60 wide: a covers x 70 to 130, b covers 90 to 150 and c covers 370 to 430. At
    // 110 both a and b are hit, at 80 just a, at 140 just b.
    add("a", Point(100, 100), 0);
    MyMenuItem* b = add("b", Point(120, 100), -1);  // last added, though drawn under a
    add("c", Point(400, 100), 0);
    scene->addChild(menu);
    struct Case {
        Point at;
        const char* fires;
    };
    const std::vector<Case> cases = {
        {Point(110, 100), "b"},  // a and b overlap
        {Point(80, 100), "a"},   // only a
        {Point(140, 100), "b"},  // only b
        {Point(400, 100), "c"},
        {Point(250, 100), ""},   // none: refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fires);
        fired.clear();
        drag(c.at, {});
        EXPECT_EQ(fired, c.fires);
    }
    // A hidden item is passed over, and the touch falls to the next one under the finger.
    b->setVisible(false);
    fired.clear();
    drag(Point(110, 100), {});
    EXPECT_EQ(fired, "a");
    // The selection follows the finger.
    TouchDispatcher::instance().touchBegan(Point(80, 100));
    // The item is recognised by its position: x 100 is a.
    EXPECT_EQ(menu->selectedItem()->positionX(), 100);
    TouchDispatcher::instance().touchMoved(Point(250, 100));
    EXPECT_EQ(menu->selectedItem(), nullptr);
    // The release lies on a again, but no move came after the selection was lost, so nothing is
    // selected and nothing fires. The string still holds the "a" from the tap before.
    TouchDispatcher::instance().touchEnded(Point(80, 100));
    EXPECT_EQ(fired, "a");
}

TEST_F(ButtonsTest, UILuaButtonRefusesWhenHiddenOrDisabled) {
    struct Case {
        const char* name;
        // The parent is passed as well because one case hides an ancestor and not the menu itself.
        void (*setUp)(UILuaButton* m, Node* parent);
    };
    const std::vector<Case> cases = {
        {"hidden menu", [](UILuaButton* m, Node*) { m->setVisible(false); }},
        {"hidden ancestor", [](UILuaButton*, Node* p) { p->setVisible(false); }},
        {"disabled menu", [](UILuaButton* m, Node*) { m->setEnabled(false); }},
        {"disabled item", [](UILuaButton* m, Node*) { static_cast<MenuItem*>(m->children()[0])->setEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int fired = 0;
        Node* parent = Node::create();
        scene->addChild(parent);
        UILuaButton* menu = UILuaButton::create();
        // Neither the item nor the menu is moved from its default position, and the touch at (0,
        // 0) is aimed there.
        menu->addItem(MyMenuItem::create(box(50, 50), nullptr, &owner, [&](MenuItem*) { ++fired; }));
        parent->addChild(menu);
        // This comes after the item has been added, since the disabled item case reaches it as the
        // menu's first child.
        c.setUp(menu, parent);
        TouchDispatcher::instance().touchBegan(Point(0, 0));
        // The menu turns the touch down when it begins, so it stays free for other listeners.
        EXPECT_EQ(TouchDispatcher::instance().claimerCount(), 0u);
        TouchDispatcher::instance().touchEnded(Point(0, 0));
        EXPECT_EQ(fired, 0);
        parent->removeFromParent();
    }
}

// A 200 x 200 vertical view at the origin over 200 x 600 of content, in a full-screen UI layer.
class ScrollTest : public ButtonsTest {
protected:
    void SetUp() override {
        // The base comes first, because the layer is added to its scene.
        ButtonsTest::SetUp();
        layer = UILayer::createFullScreen();
        scene->addChild(layer);
        view = CustomScrollView::create();
        view->setViewSize(Size(200, 200));
        view->setScrollContentSize(Size(200, 600));
        // The jump follows both sizes because the top offset depends on them: 200 of view less 600
        // of content gives -400. The bottom is 0.
        view->jumpToTop();
        layer->addWidget(view);
    }
    // Both pointers are plain references into the scene tree, set anew for each test.
    UILayer* layer = nullptr;
    CustomScrollView* view = nullptr;
};

TEST_F(ScrollTest, ATapButtonOverTheViewLetsItScroll) {
    int fired = 0;
    UILuaButton* menu = UILuaButton::create();
    MyMenuItem* item = MyMenuItem::create(box(80, 80), nullptr, &owner, [&](MenuItem*) { ++fired; });
    item->setPosition(100, 100);
    menu->addItem(item);
    scene->addChild(menu);  // drawn over the layer: asked first
    EXPECT_EQ(view->contentOffset(), Point(0, -400));

    // The content follows the finger: 60 up takes the offset from -400 to -340. The menu claims
    // the touch as well, but it doesn't keep it from the view.
    drag(Point(100, 100), {Point(0, 30), Point(0, 60)});
    EXPECT_EQ(view->contentOffset(), Point(0, -340));
    EXPECT_EQ(fired, 0);  // a drag, not a tap

    // 3 and 5 are both under the tap limit of 20, so the button fires. The view still scrolls by
    // the 5 vertical points to -335, and the 3 sideways points are ignored.
    drag(Point(100, 100), {Point(3, 5)});
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(view->contentOffset(), Point(0, -335));
}

TEST_F(ScrollTest, ATouchRectangleLimitsWhereADragMayStart) {
    struct Case {
        Rect rect;
        Point start;
        bool drags;
    };
    // The rectangle (50, 50, 100, 100) covers 50 to 150 on both axes: the start at (20, 100)
    // misses it on x, the one at (100, 160) on y. The last row shows that the rectangle can narrow
    // the touch area but not extend it past the view.
    const std::vector<Case> cases = {
        {Rect(), Point(20, 20), true},                         // no rectangle: anywhere on the view
        {Rect(0, 0, 0, 500), Point(20, 20), true},             // no width: no limit
        {Rect(50, 50, 100, 100), Point(100, 100), true},
        {Rect(50, 50, 100, 100), Point(20, 100), false},
        {Rect(50, 50, 100, 100), Point(100, 160), false},
        {Rect(0, 0, 640, 960), Point(300, 100), false},        // inside the rectangle, off the view
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start (" << c.start.x << ", " << c.start.y << ")");
        // Each round starts again from -400, so the offset expected at the end doesn't depend on
        // earlier rows.
        view->jumpToTop();
        view->setTouchRect(c.rect);
        TouchDispatcher::instance().touchBegan(c.start);
        // The layer's touched widget shows at the press itself whether the view accepted the
        // touch.
        EXPECT_EQ(layer->touchedWidget() == view, c.drags);
        TouchDispatcher::instance().touchMoved(c.start + Point(0, 50));
        TouchDispatcher::instance().touchEnded(c.start + Point(0, 50));
        // An accepted drag of 50 up gives -350. A refused one leaves the top offset of -400.
        EXPECT_EQ(view->contentOffset(), Point(0, c.drags ? -350 : -400));
    }
}

TEST_F(ScrollTest, TellsAHorizontalDragFromATapAndKeepsTheTravel) {
    struct Case {
        bool dispatch;
        std::vector<Point> path;
        bool moved;
        float travel;
    };
    // A touch counts as moved once it is more than 10 sideways in either direction, so 10 doesn't
    // count and 11 does. The travel is the signed distance from the start to the last point, not
    // the furthest reach: going to 15 and back to 2 leaves 2, while the flag stays set.
    const std::vector<Case> cases = {
        {true, {Point(10, 0)}, false, 10},
        {true, {Point(11, 0)}, true, 11},
        {true, {Point(-11, 40)}, true, -11},
        {true, {Point(0, 80)}, false, 0},               // vertical travel does not count
        {true, {Point(15, 0), Point(2, 0)}, true, 2},   // stays moved once past 10
        {false, {Point(60, 0)}, false, 60},             // off: never moved, travel still kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "to x " << c.path.back().x);
        view->setTocuhEnableDispatch(c.dispatch);
        TouchDispatcher& touches = TouchDispatcher::instance();
        const Point start(100, 100);
        touches.touchBegan(start);
        // The flag has to start false for each touch, even when the one before was a drag.
        EXPECT_FALSE(view->isTouchMoved());
        for (Point p : c.path) touches.touchMoved(start + p);
        EXPECT_EQ(view->isTouchMoved(), c.moved);
        touches.touchEnded(start + c.path.back());
        // The flag is cleared at the release, so it has to be read while the finger is down. The
        // travel outlasts the touch and can be read afterwards.
        EXPECT_FALSE(view->isTouchMoved());
        EXPECT_EQ(view->lastTravelX(), c.travel);
    }
}

TEST_F(ScrollTest, UsualOperationsAndSliderProportions) {
    EXPECT_EQ(view->container(), view->innerContainer());
    EXPECT_EQ(view->viewSize(), Size(200, 200));
    EXPECT_EQ(view->scrollContentSize(), Size(200, 600));
    EXPECT_EQ(view->touchPriority(), -10);
    EXPECT_TRUE(view->sliderNeeded());
    // The length is the visible share of the content, a third here.
    EXPECT_FLOAT_EQ(view->sliderLengthRatio(), 200.0f / 600);
    EXPECT_FLOAT_EQ(view->sliderPositionRatio(), 0);  // at the top
    view->jumpToBottom();
    // The position runs from 0 at the top to 1 at the bottom, the opposite way to the offset,
    // which rises from -400 to 0.
    EXPECT_FLOAT_EQ(view->sliderPositionRatio(), 1);

    view->setContentOffset(Point(0, -300), false);
    EXPECT_EQ(view->contentOffset(), Point(0, -300));
    // With true the offset is animated: it hasn't changed right after the call and moves as frames
    // are stepped.
    view->setContentOffset(Point(0, -100), true);
    EXPECT_EQ(view->contentOffset(), Point(0, -300));
    stepFrames(2);
    // After two frames the content is strictly between start and goal, which rules out a single
    // jump at the end.
    EXPECT_GT(view->contentOffset().y, -300);
    EXPECT_LT(view->contentOffset().y, -100);
    // Twelve frames in all are enough for the move to finish exactly on the goal.
    stepFrames(10);
    EXPECT_EQ(view->contentOffset(), Point(0, -100));

    struct Case {
        ScrollDirection dir;
        Size view, content;
        bool needed;
        float length;
    };
    // The first row gives 300 / 1200 = 0.25. Content no taller than the view needs no slider and
    // reports a full length of 1. The horizontal row reports the same although its content is
    // larger than the view on both axes.
    const std::vector<Case> cases = {
        {ScrollDirection::Vertical, Size(200, 300), Size(200, 1200), true, 0.25f},
        {ScrollDirection::Vertical, Size(200, 300), Size(200, 300), false, 1},
        {ScrollDirection::Vertical, Size(200, 300), Size(200, 100), false, 1},  // grown to the view
        {ScrollDirection::Horizontal, Size(200, 300), Size(900, 1200), false, 1},
    };
    for (const Case& c : cases) {
        CustomScrollView* v = CustomScrollView::create();
        // Each view is given its direction before its sizes, and none of them is added to a layer:
        // the slider values come from the sizes alone.
        v->setDirection(c.dir);
        v->setViewSize(c.view);
        v->setScrollContentSize(c.content);
        EXPECT_EQ(v->sliderNeeded(), c.needed);
        EXPECT_FLOAT_EQ(v->sliderLengthRatio(), c.length);
    }
    view->setClippingEnabled(false);
    EXPECT_FALSE(view->isClippingEnabled());
    view->setBounceEnabled(false);
    EXPECT_FALSE(view->isBounceEnabled());
}

TEST_F(ButtonsTest, ButtonModuleCaptionComesFromTheLanguageTexts) {
    writeLanguage("<btnText_sure>OK</btnText_sure>");
    struct Case {
        const char* key;
        const char* shown;  // null: no caption labels
    };
    // A key without a text is shown as the key itself, so a missing translation stays visible. An
    // empty key makes neither of the two labels.
    const std::vector<Case> cases = {{"btnText_sure", "OK"}, {"btnText_nowhere", "btnText_nowhere"}, {"", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ButtonModule* m = ButtonModule::createButtonByNode(box(120, 50), box(120, 50), &owner, nullptr, c.key, true);
        ASSERT_NE(m, nullptr);
        // The module takes the size of the normal picture, not that of the caption.
        EXPECT_EQ(m->getSize(), Size(120, 50));
        EXPECT_EQ(m->anchorPoint(), Point(0.5f, 0.5f));
        ASSERT_NE(m->button(), nullptr);
        EXPECT_EQ(m->button()->parent(), m);
        // Both labels are absent together, and the label checks below would read through null
        // pointers without the `continue`.
        if (!c.shown) {
            EXPECT_EQ(m->captionLabel(), nullptr);
            EXPECT_EQ(m->shadowLabel(), nullptr);
            continue;
        }
        // The caption and its shadow share text, font and size. They differ in position, colour
        // and drawing order.
        for (TextLabel* label : {m->captionLabel(), m->shadowLabel()}) {
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->string(), c.shown);
            EXPECT_EQ(label->fontName(), normalFontName);
            EXPECT_EQ(label->fontSize(), 26);
            EXPECT_EQ(label->parent(), m);
        }
        // The y axis points up, so (2, -2) puts the shadow to the right of and below the caption.
        EXPECT_EQ(m->shadowLabel()->position(), Point(2, -2));
        EXPECT_EQ(m->shadowLabel()->color(), Rgb::black());
        EXPECT_EQ(m->captionLabel()->position(), Point(0, 0));
        EXPECT_EQ(m->captionLabel()->color(), Rgb::white());
        // The caption is drawn over its shadow.
        const auto& kids = m->children();
        // Gives a child's index in the list, where the lower index is drawn first.
        const auto pos = [&](Node* n) { return std::find(kids.begin(), kids.end(), n) - kids.begin(); };
        EXPECT_LT(pos(m->shadowLabel()), pos(m->captionLabel()));
    }
    ButtonModule* m = ButtonModule::createButtonByNode(box(120, 50), nullptr, &owner, nullptr, "", false);
    // An explicit size replaces the one taken from the picture.
    m->setMySize(Size(10, 20));
    EXPECT_EQ(m->getSize(), Size(10, 20));
    // Without the normal frame no module is made, even though the caption key has a text.
    EXPECT_EQ(ButtonModule::createButton("nowhere.png", "", &owner, nullptr, "btnText_sure", true), nullptr);
}

TEST_F(ButtonsTest, ButtonModuleDrawsItsCaptionOverTheButton) {
    writeLanguage("<btnText_sure>OK</btnText_sure>");
    // Neither face colour is near white or black, so the pixel counts below can't mistake the
    // button for the caption or the shadow.
    writeSheet("ui/module", {{"mod_n.png", Rgba(40, 90, 200, 255)}, {"mod_s.png", Rgba(40, 200, 90, 255)}}, 160, 60);
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("ui/module.plist"));
    int fired = 0;
    ButtonModule* m = ButtonModule::createButton("mod_n.png", "mod_s.png", &owner, [&](MenuItem*) { ++fired; },
                                                 "btnText_sure", true);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getSize(), Size(160, 60));
    // The 160 x 60 button then covers x 20 to 180 and y 20 to 80.
    m->setPosition(100, 50);
    scene->addChild(m);
    // (30, 30) is near the lower left corner. If the button started at the module's origin instead
    // of being centred on it, this touch would miss.
    drag(Point(30, 30), {});  // the button sits centred on the module's origin
    EXPECT_EQ(fired, 1);

    // The background is white, so pixels are searched for the caption inside the button's area
    // only.
    const Image img = drawNode(m, 200, 100, Rgba(255, 255, 255, 255));
    ASSERT_TRUE(img.savePng("/tmp/buttons.png"));
    // Image rows run down: the module's origin (100, 50) is pixel (100, 50).
    EXPECT_EQ(img.colorAt(25, 50), Rgba(40, 90, 200, 255));   // button face left of the caption
    EXPECT_EQ(img.colorAt(10, 10), Rgba(255, 255, 255, 255));  // above the button: clear
    int white = 0, dark = 0;
    // This window lies within the button face around the module's origin, where the caption is
    // centred, so the white background isn't counted.
    for (int y = 30; y < 70; ++y)
        for (int x = 70; x < 130; ++x) {
            const Rgba c = img.colorAt(x, y);
            // The limits of 220 and 30 leave room for slightly blended pixels. Strongly blended
            // glyph edges fall between them and count as neither.
            if (c.r > 220 && c.g > 220 && c.b > 220) ++white;
            if (c.r < 30 && c.g < 30 && c.b < 30) ++dark;
        }
    // The counts are low bounds that show both labels were drawn, without fixing the exact shapes
    // of the glyphs.
    EXPECT_GT(white, 40);  // the caption
    EXPECT_GT(dark, 20);   // its shadow
    // The shadow lies down and to the right of the caption: below the caption's lowest white row
    // there are dark pixels.
    int lowestWhite = -1, lowestDark = -1, rightmostWhite = -1, rightmostDark = -1;
    for (int y = 30; y < 70; ++y)
        for (int x = 70; x < 130; ++x) {
            const Rgba c = img.colorAt(x, y);
            // The comma joins both updates into one statement, so both depend on the `if`.
            if (c.r > 220 && c.g > 220 && c.b > 220) lowestWhite = std::max(lowestWhite, y), rightmostWhite = std::max(rightmostWhite, x);
            if (c.r < 30 && c.g < 30 && c.b < 30) lowestDark = std::max(lowestDark, y), rightmostDark = std::max(rightmostDark, x);
        }
    // The shadow is set off by 2 on each axis. One pixel of tolerance allows for blended glyph
    // edges that pass one colour limit but not the other.
    EXPECT_NEAR(lowestDark - lowestWhite, 2, 1);
    EXPECT_NEAR(rightmostDark - rightmostWhite, 2, 1);
}

}  // namespace
}  // namespace lune::test
