// Scroll views: drags within bounds, jumps and eased scrolls, children that lose a touch to a drag;
// list views: item placement by direction, margin and gravity.
#include <gtest/gtest.h>

#include "engine/input/TouchDispatcher.h"
#include "engine/loop/Loop.h"
#include "tests/engine/ui/UiFixture.h"

namespace lune {
namespace {

// Builds a fresh view on screen for each call and keeps its layer, through which tests ask which
// widget holds a touch or sits at a point.
class ScrollViewTest : public test::UiFixture {
protected:
    // A 200 x 100 view at (100, 100) of the screen.
    UIScrollView* makeView(ScrollDirection d, Size inner) {
        UIScrollView* sv = UIScrollView::create();
        sv->setName("sv");
        sv->setPosition(100, 100);
        sv->setContentSize(Size(200, 100));
        sv->setDirection(d);
        sv->setInnerContainerSize(inner);
        // Only the latest layer is remembered. A test that makes several views has to remove each
        // one before making the next.
        layer = showInLayer(sv);
        return sv;
    }
    // The path is split into two equal moves, so a result also shows that successive moves add up:
    // a drag of 40 arrives as 20 and 20.
    void drag(Point from, Point to) {
        TouchDispatcher& t = TouchDispatcher::instance();
        t.touchBegan(from);
        t.touchMoved((from + to) * 0.5f);
        t.touchMoved(to);
        t.touchEnded(to);
    }
    UILayer* layer = nullptr;
};

// The offset is where the container's lower left corner lies relative to the view. With a 100 high
// view and a 400 high container y runs from 100 - 400 = -300, showing the top, to 0, showing the
// bottom. With a 500 wide container x runs from 0, the left end, to 200 - 500 = -300, the right
// end.
TEST_F(ScrollViewTest, DragsStayWithinTheBounds) {
    struct Case {
        const char* what;
        ScrollDirection dir;
        Size inner;
        Point move;
        Point expected;
    };
    // Expected offsets are the starting offset plus the move, limited to the allowed range and to
    // the axes of the direction. "Both ways" starts at (0, -300) and moves by (-50, 60), giving
    // (-50, -240); "far up" would reach 699 and stops at 0. A 50 by 20 container is raised to the
    // size of the view, so it cannot move at all.
    const Case cases[] = {
        {"starts at the top", ScrollDirection::Vertical, Size(200, 400), Point(0, 0), Point(0, -300)},
        {"pulling down past the top stays", ScrollDirection::Vertical, Size(200, 400), Point(0, -50), Point(0, -300)},
        {"pushing up scrolls", ScrollDirection::Vertical, Size(200, 400), Point(0, 40), Point(0, -260)},
        {"sideways ignored", ScrollDirection::Vertical, Size(200, 400), Point(40, 40), Point(0, -260)},
        {"far up stops at the bottom", ScrollDirection::Vertical, Size(200, 400), Point(0, 999), Point(0, 0)},
        {"horizontal starts left", ScrollDirection::Horizontal, Size(500, 100), Point(0, 0), Point(0, 0)},
        {"dragging left scrolls", ScrollDirection::Horizontal, Size(500, 100), Point(-70, 30), Point(-70, 0)},
        {"right bound", ScrollDirection::Horizontal, Size(500, 100), Point(-900, 0), Point(-300, 0)},
        {"both ways", ScrollDirection::Both, Size(500, 400), Point(-50, 60), Point(-50, -240)},
        {"no direction", ScrollDirection::None, Size(500, 400), Point(-50, 60), Point(0, -300)},
        {"content smaller than the view", ScrollDirection::Vertical, Size(50, 20), Point(0, 80), Point(0, 0)},
    };
    for (const Case& c : cases) {
        // Each case gets a new view and therefore starts from the top left; no case builds on the
        // offset left by the one before.
        UIScrollView* sv = makeView(c.dir, c.inner);
        // The point (200, 150) is the middle of the view, so each drag begins on it.
        drag(Point(200, 150), Point(200, 150) + c.move);
        EXPECT_TRUE(sv->contentOffset().nearlyEquals(c.expected)) << c.what << ": " << sv->contentOffset().x << ", "
                                                                  << sv->contentOffset().y;
        EXPECT_FALSE(sv->isDragging()) << c.what;
        layer->removeFromParent();
    }
}

TEST_F(ScrollViewTest, JumpsScrollsAndSizes) {
    UIScrollView* sv = makeView(ScrollDirection::Both, Size(500, 400));
    EXPECT_EQ(sv->innerContainerSize(), Size(500, 400));
    sv->jumpToBottom();
    EXPECT_EQ(sv->contentOffset(), Point(0, 0));
    // Each jump changes one axis only: the bottom reached above is kept while x goes to the right
    // end.
    sv->jumpToRight();
    EXPECT_EQ(sv->contentOffset(), Point(-300, 0));
    sv->jumpToTop();
    sv->jumpToLeft();
    EXPECT_EQ(sv->contentOffset(), Point(0, -300));
    // Both parts are out of range: x = 50 is cut to 0 and y = -1000 to -300.
    sv->setContentOffset(Point(50, -1000));  // clamped
    EXPECT_EQ(sv->contentOffset(), Point(0, -300));

    // The content's top stays in place when the container grows or the view changes height.
    sv->setContentOffset(Point(0, -200));  // 100 below the top
    // The top moves from 100 - 400 = -300 to 100 - 600 = -500. Staying 100 below it gives -400.
    sv->setInnerContainerSize(Size(500, 600));
    EXPECT_EQ(sv->contentOffset(), Point(0, -400));
    // A 150 high view puts the top at 150 - 600 = -450, and 100 below that is -350.
    sv->setContentSize(Size(200, 150));
    EXPECT_EQ(sv->contentOffset(), Point(0, -350));
    sv->setInnerContainerSize(Size(10, 10));  // never smaller than the view
    EXPECT_EQ(sv->innerContainerSize(), Size(200, 150));

    // A height of 450 in the 150 high view gives a range of -300 to 0, on which the midway limits
    // below rest.
    sv->setInnerContainerSize(Size(200, 450));
    sv->jumpToTop();
    sv->scrollToBottom(0.5f);
    EXPECT_TRUE(sv->isAutoScrolling());
    // Scrolls advance only when the loop is stepped, so the test controls time exactly: this is
    // half of the 0.5 seconds.
    Loop::instance().step(0.25f);
    const float midway = sv->contentOffset().y;
    EXPECT_GT(midway, -300.0f);
    EXPECT_LT(midway, 0.0f);
    EXPECT_GT(midway, -150.0f);  // eased: more than half the way after half the time
    // One more second in total, well past the end, to show that the scroll lands exactly on its
    // target and then reports itself finished.
    for (int i = 0; i < 10; ++i) Loop::instance().step(0.1f);
    EXPECT_EQ(sv->contentOffset(), Point(0, 0));
    EXPECT_FALSE(sv->isAutoScrolling());

    // A touch on the view stops a running scroll where it is.
    sv->scrollToTop(1.0f);
    Loop::instance().step(0.2f);
    TouchDispatcher::instance().touchBegan(Point(150, 150));
    EXPECT_FALSE(sv->isAutoScrolling());
    const Point held = sv->contentOffset();
    // Long enough for a scroll that was still running to move visibly.
    Loop::instance().step(0.5f);
    EXPECT_EQ(sv->contentOffset(), held);
    TouchDispatcher::instance().touchEnded(Point(150, 150));
    // With a duration of zero the offset is reached at once, without a step of the loop.
    sv->scrollToBottom(0);
    EXPECT_EQ(sv->contentOffset(), Point(0, 0));
}

// A child gets the touch first. The view takes it over once the finger has travelled far enough
// along the scroll direction, and the child is then told that its touch was cancelled.
TEST_F(ScrollViewTest, DragTakesTheTouchFromAChild) {
    UIScrollView* sv = makeView(ScrollDirection::Vertical, Size(200, 400));
    UIButton* button = UIButton::create();
    button->loadTextures("ui/btn_normal.png", "", "", ImageSource::File);
    button->setPosition(100, 350);  // in the container: visible at the top of the view
    sv->addChild(button);
    // Children added to the view are placed in its inner container, which is what makes them
    // scroll.
    EXPECT_EQ(button->parent(), sv->innerContainer());
    std::vector<TouchEventKind> events;
    button->setTouchHandler([&](UIWidget*, TouchEventKind k) { events.push_back(k); });
    TouchDispatcher& t = TouchDispatcher::instance();
    const Point at = centreOf(button);

    // A tap stays the button's.
    t.touchBegan(at);
    // One unit short of the take-over distance, so the button keeps the touch and the view does
    // not move.
    t.touchMoved(at + Point(0, UIScrollView::kTakeOverDistance - 1));
    t.touchEnded(at + Point(0, UIScrollView::kTakeOverDistance - 1));
    EXPECT_EQ(events, (std::vector<TouchEventKind>{TouchEventKind::Began, TouchEventKind::Moved, TouchEventKind::Ended}));
    EXPECT_EQ(sv->contentOffset(), Point(0, -300));

    // A drag along the view's direction goes to the view; the button hears it was cancelled.
    events.clear();
    t.touchBegan(at);
    t.touchMoved(at + Point(0, -20));  // down: past the top, no movement yet
    t.touchMoved(at + Point(0, 30));   // taken over at -20: 50 up from there
    // From here on, moves and the release go to the view and not to the button.
    EXPECT_EQ(layer->touchedWidget(), sv);
    EXPECT_FALSE(button->isHighlighted());
    t.touchEnded(at + Point(0, 30));
    // The move that triggers the take-over reaches the button as Cancelled, not as Moved, and
    // nothing follows it.
    EXPECT_EQ(events, (std::vector<TouchEventKind>{TouchEventKind::Began, TouchEventKind::Cancelled}));
    EXPECT_EQ(sv->contentOffset(), Point(0, -250));

    // Sideways travel does not matter to a vertical view.
    events.clear();
    // The drag left the content 50 higher, which took the button away from the point measured at
    // the start. Back at the top, the button is under that point again.
    sv->jumpToTop();
    t.touchBegan(at);
    // Sideways 25 is more than the 20 that was enough for a take-over in the vertical drag above,
    // yet the button keeps its touch.
    t.touchMoved(at + Point(25, 0));
    t.touchEnded(at + Point(2, 0));
    EXPECT_EQ(events, (std::vector<TouchEventKind>{TouchEventKind::Began, TouchEventKind::Moved, TouchEventKind::Ended}));
}

TEST_F(ScrollViewTest, ClippedChildrenTakeNoTouchOutsideTheView) {
    UIScrollView* sv = makeView(ScrollDirection::Vertical, Size(200, 400));
    UIButton* hidden = UIButton::create();
    hidden->loadTextures("ui/btn_normal.png", "", "", ImageSource::File);
    hidden->setPosition(100, 50);  // container bottom: below the view while it shows the top
    sv->addChild(hidden);
    const Point at = centreOf(hidden);
    // Confirms the setup before the real check: the view's lower edge is at y = 100, and the
    // button's centre must lie below it.
    EXPECT_LT(at.y, 100.0f);
    EXPECT_EQ(layer->widgetAt(at), nullptr);
    sv->jumpToBottom();
    // The centre is measured again because the jump moved the button up with the container, by
    // 300, into the view.
    EXPECT_EQ(layer->widgetAt(centreOf(hidden)), hidden);
}

class ListViewTest : public test::UiFixture {
protected:
    // A plain widget with a fixed size, so that placement can be worked out without pictures or
    // fonts.
    static UIWidget* item(const std::string& name, Size s, Point anchor) {
        UIWidget* w = UIWidget::create();
        w->setName(name);
        w->setContentSize(s);
        w->setAnchorPoint(anchor);
        return w;
    }
    // Three items of different sizes and anchors, 5 apart. The anchors differ on purpose: the
    // expected boxes only come out if the list places items by their bounding boxes and not by
    // their positions.
    static UIListView* listOfThree(ScrollDirection d, Size view, ListGravity g) {
        UIListView* lv = UIListView::create();
        lv->setContentSize(view);
        lv->setDirection(d);
        lv->setItemsMargin(5);
        lv->setGravity(g);
        lv->pushBackItem(item("a", Size(50, 20), Point(0.5f, 0.5f)));
        lv->pushBackItem(item("b", Size(80, 30), Point(0, 0)));
        lv->pushBackItem(item("c", Size(60, 40), Point(1, 1)));
        return lv;
    }
};

TEST_F(ListViewTest, ItemsStandInOrderWithMarginAndGravity) {
    struct Case {
        const char* what;
        ScrollDirection dir;
        Size view;
        ListGravity gravity;
        Rect boxes[3];  // in the inner container
        Size inner;
    };
    // Vertical lists fill from the top of the container. In the 150 high one, "a" takes 130 to
    // 150, "b" starts 5 below and takes 95 to 125, and "c" takes 50 to 90. Together they need 20 +
    // 30 + 40 + 2 * 5 = 100, so a 60 high view gets a container 100 high. Gravity works across the
    // direction: centred in a width of 100, "a" is at (100 - 50) / 2 = 25. In horizontal lists,
    // start means the top.
    const Case cases[] = {
        {"vertical, start", ScrollDirection::Vertical, Size(100, 150), ListGravity::Start,
         {Rect(0, 130, 50, 20), Rect(0, 95, 80, 30), Rect(0, 50, 60, 40)}, Size(100, 150)},
        {"vertical, centre", ScrollDirection::Vertical, Size(100, 150), ListGravity::Center,
         {Rect(25, 130, 50, 20), Rect(10, 95, 80, 30), Rect(20, 50, 60, 40)}, Size(100, 150)},
        {"vertical, end", ScrollDirection::Vertical, Size(100, 150), ListGravity::End,
         {Rect(50, 130, 50, 20), Rect(20, 95, 80, 30), Rect(40, 50, 60, 40)}, Size(100, 150)},
        {"vertical, taller than the view", ScrollDirection::Vertical, Size(100, 60), ListGravity::Start,
         {Rect(0, 80, 50, 20), Rect(0, 45, 80, 30), Rect(0, 0, 60, 40)}, Size(100, 100)},
        {"horizontal, start (top)", ScrollDirection::Horizontal, Size(300, 50), ListGravity::Start,
         {Rect(0, 30, 50, 20), Rect(55, 20, 80, 30), Rect(140, 10, 60, 40)}, Size(300, 50)},
        {"horizontal, end (bottom)", ScrollDirection::Horizontal, Size(300, 50), ListGravity::End,
         {Rect(0, 0, 50, 20), Rect(55, 0, 80, 30), Rect(140, 0, 60, 40)}, Size(300, 50)},
        {"horizontal, wider than the view", ScrollDirection::Horizontal, Size(150, 50), ListGravity::Center,
         {Rect(0, 15, 50, 20), Rect(55, 10, 80, 30), Rect(140, 5, 60, 40)}, Size(200, 50)},
    };
    for (const Case& c : cases) {
        UIListView* lv = listOfThree(c.dir, c.view, c.gravity);
        EXPECT_EQ(lv->innerContainerSize(), c.inner) << c.what;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(lv->itemAt(std::size_t(i))->boundingBox(), c.boxes[i]) << c.what << " item " << i;
    }
}

TEST_F(ListViewTest, EditingTheListRelaysIt) {
    UIListView* lv = listOfThree(ScrollDirection::Vertical, Size(100, 150), ListGravity::Start);
    // The new item takes the top 10 units, from 140 to 150. After the margin of 5, the old first
    // item ends at 135 and the others move back one index.
    lv->insertItem(item("first", Size(10, 10), Point(0, 0)), 0);
    EXPECT_EQ(lv->itemAt(0)->name(), "first");
    EXPECT_EQ(lv->itemAt(0)->boundingBox().origin, Point(0, 140));
    EXPECT_EQ(lv->itemAt(1)->boundingBox().maxY(), 135);
    EXPECT_EQ(lv->indexOf(lv->findWidgetByName("c")), 3);

    lv->removeItem(1);
    EXPECT_EQ(lv->itemCount(), 3u);
    EXPECT_EQ(lv->findWidgetByName("a"), nullptr);
    EXPECT_EQ(lv->itemAt(1)->boundingBox().maxY(), 135);  // "b" moved up

    // Taken out by hand: dropped at the next layout.
    lv->findWidgetByName("b")->removeFromParent();
    lv->refreshView();
    EXPECT_EQ(lv->itemCount(), 2u);
    EXPECT_EQ(lv->itemAt(1)->name(), "c");

    UIWidget* model = item("row", Size(100, 30), Point(0, 0));
    lv->setItemModel(model);
    // Two items were left, so five more make seven.
    for (int i = 0; i < 5; ++i) lv->pushBackDefaultItem();
    EXPECT_EQ(lv->itemCount(), 7u);
    // The list adds copies of the model and not the model itself, which is why one model can
    // supply many rows.
    EXPECT_NE(lv->itemAt(6), model);
    EXPECT_EQ(lv->itemAt(6)->name(), "row");
    // "first" is 10 high, "c" is 40, the five rows are 30 each, and seven items have six margins
    // between them: 230 in all. The offset for the top is then 150 - 230 = -80.
    EXPECT_EQ(lv->innerContainerSize().height, 10 + 40 + 5 * 30 + 6 * 5);
    EXPECT_EQ(lv->contentOffset().y, 150 - lv->innerContainerSize().height);  // shows the top

    UIWidget* owned = item("owned", Size(1, 1), Point(0, 0));
    // Gives the item a parent first, so that the list has to refuse it: the count stays at seven
    // and the log names the item.
    Node::create()->addChild(owned);
    lv->pushBackItem(owned);
    EXPECT_EQ(lv->itemCount(), 7u);
    EXPECT_TRUE(log.contains("UIListView: the item \"owned\" already has a parent"));

    lv->removeLastItem();
    lv->removeAllItems();
    EXPECT_EQ(lv->itemCount(), 0u);
    // With no items left the container shrinks back to the size of the view.
    EXPECT_EQ(lv->innerContainerSize(), Size(100, 150));
    // An index past the end, here on an empty list, must be ignored.
    lv->removeItem(3);  // nothing there
}

}  // namespace
}  // namespace lune
