// Which widget a UI layer gives the touch to, swallowing, and what buttons do with it.
#include <gtest/gtest.h>

#include "engine/core/AutoreleasePool.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/ui/UiFixture.h"

namespace lune {
namespace {

// Feeds touches to the shared TouchDispatcher and checks which widget in a full-screen UI layer
// receives them. Tests build buttons with button(), put them on screen with showInLayer() and then
// send began, moved, ended or cancelled touches. Results are read from the layer's touched widget,
// the button's highlight and picture, and the events its handler collected. What a press looks
// like has to be checked between the began and ended calls. The script hook and press poster are
// process-wide, and the fixture's TearDown clears them, so a test may leave them set.
class UILayerTouchTest : public test::UiFixture {
protected:
    // A plain node under the layer (drawn first) whose listener claims every touch.
    void addListenerBelow() {
        // A z of -1 puts this node behind the layer, which showInLayer() adds without a z, so the
        // layer gets the touch first and belowBegan rises only when the layer lets it through.
        Node* below = Node::create();
        scene->addChild(below, -1);
        TouchListener* l = TouchListener::create();
        l->onBegan = [this](Touch*) {
            ++belowBegan;
            return true;
        };
        TouchDispatcher::instance().addListener(l, below);
    }
    UIButton* button(const std::string& name, Point at) {
        UIButton* b = UIButton::create();
        b->setName(name);
        b->loadTextures("ui/btn_normal.png", "ui/btn_pressed.png", "ui/btn_disabled.png", ImageSource::File);
        b->setPosition(at);
        return b;
    }
    int belowBegan = 0;
};

TEST_F(UILayerTouchTest, TouchGoesToTheTopMostTakingWidget) {
    UIPanel* root = UIPanel::create();
    root->setContentSize(Size(640, 960));
    UIButton* low = button("low", Point(100, 100));
    UIButton* high = button("high", Point(110, 100));
    UIButton* hidden = button("hidden", Point(300, 300));
    // The next widgets are each ruled out for one reason: invisible, disabled, not touch-enabled,
    // or (inside folded) visible itself but under an invisible parent.
    hidden->setVisible(false);
    UIButton* off = button("off", Point(400, 400));
    off->setEnabled(false);
    UIButton* notTouchable = button("notTouchable", Point(500, 500));
    notTouchable->setTouchEnabled(false);
    UIPanel* folded = UIPanel::create();
    folded->setVisible(false);
    folded->addChild(button("inFolded", Point(200, 700)));
    // high is added before low although its z is greater, so a search going by the order of adding
    // would wrongly pick low where the two overlap.
    root->addChild(high, 2);
    root->addChild(low, 1);
    root->addChild(hidden);
    root->addChild(off);
    root->addChild(notTouchable);
    root->addChild(folded);
    UILayer* layer = showInLayer(root);

    struct Case {
        Point at;
        const char* expected;  // "" for none
    };
    // The button pictures are 60 x 30 and centred on their positions, so low spans x 70 to 130 and
    // high 80 to 140. At x 105 both are hit, at x 75 only low. The point (620, 20) lies inside the
    // 640 x 960 root panel and still finds nothing, so a plain panel does not take touches.
    const Case cases[] = {
        {Point(105, 100), "high"},  // both overlap there; the higher z is drawn on top
        {Point(75, 100), "low"},   {Point(300, 300), ""}, {Point(400, 400), ""},
        {Point(500, 500), ""},     {Point(200, 700), ""}, {Point(620, 20), ""},
    };
    for (const Case& c : cases) {
        UIWidget* w = layer->widgetAt(c.at);
        // A null result is turned into an empty string so that the cases without a widget compare
        // like the others and the message can name the point.
        EXPECT_EQ(w ? w->name() : std::string(), c.expected) << c.at.x << "," << c.at.y;
    }
    EXPECT_EQ(dynamic_cast<Sprite*>(off->shownPicture())->pictureName(), "ui/btn_disabled.png");
}

TEST_F(UILayerTouchTest, SwallowingDecidesWhetherListenersBelowHearTheTouch) {
    addListenerBelow();
    UILayer* layer = showInLayer(button("b", Point(100, 100)));
    TouchDispatcher& t = TouchDispatcher::instance();
    EXPECT_TRUE(layer->swallowsTouches());

    t.touchBegan(Point(100, 100));
    t.touchEnded(Point(100, 100));
    EXPECT_EQ(belowBegan, 0);

    t.touchBegan(Point(400, 400));  // on no widget: the layer does not claim it
    t.touchEnded(Point(400, 400));
    EXPECT_EQ(belowBegan, 1);

    // Without swallowing, both sides get the same touch: the layer still tracks its button while
    // the count below goes from 1 to 2.
    layer->setSwallowsTouches(false);
    t.touchBegan(Point(100, 100));
    EXPECT_EQ(layer->touchedWidget()->name(), "b");
    t.touchEnded(Point(100, 100));
    EXPECT_EQ(belowBegan, 2);

    // Swallowing is switched back on to show that it has no effect while the layer's touch is
    // disabled: no widget is touched and the listener below counts a third touch.
    layer->setTouchEnabled(false);
    layer->setSwallowsTouches(true);
    t.touchBegan(Point(100, 100));
    EXPECT_EQ(layer->touchedWidget(), nullptr);
    t.touchEnded(Point(100, 100));
    EXPECT_EQ(belowBegan, 3);
}

TEST_F(UILayerTouchTest, ButtonsReportToHooksAndPosters) {
    UIButton* b = button("b", Point(100, 100));
    showInLayer(b);
    // The hook and poster lambdas capture nothing, so they write to static vectors. Statics
    // outlive a run of the test, hence the clearing before use.
    static std::vector<std::string> hooked;
    hooked.clear();
    UIWidget::setScriptTouchHook(
        [](UIWidget* w, TouchEventKind k) { hooked.push_back(w->name() + " " + touchEventKindName(k)); });
    static std::vector<std::pair<std::string, Object*>> posted;
    posted.clear();
    UIButton::setPressPoster([](const std::string& name, Object* sender) { posted.emplace_back(name, sender); });
    int centreHeard = 0;
    Object observer;
    NotificationCenter::instance().addObserver(&observer, "pressBtn", nullptr, [&](Object*) { ++centreHeard; });

    TouchDispatcher& t = TouchDispatcher::instance();
    t.touchBegan(Point(100, 100));
    // A cancelled touch still yields exactly one press post, so the post does not depend on the
    // finger being lifted over the button.
    t.touchCancelled();
    EXPECT_FALSE(b->isHighlighted());
    EXPECT_EQ(hooked, (std::vector<std::string>{"b began", "b cancelled"}));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, "pressBtn");
    EXPECT_EQ(posted[0].second, b);
    EXPECT_EQ(centreHeard, 0);  // the poster replaced the notification centre

    // With no poster set, presses go through the notification centre again, and the observer
    // registered under "pressBtn" hears this one.
    UIButton::setPressPoster(nullptr);
    t.touchBegan(Point(100, 100));
    t.touchEnded(Point(100, 100));
    EXPECT_EQ(centreHeard, 1);
    // The observer and the counter its callback refers to are locals, so the registration is
    // removed before they go out of scope.
    NotificationCenter::instance().removeAllObservers(&observer);
}

TEST_F(UILayerTouchTest, AWidgetThatLeavesDuringATouchIsCancelled) {
    UIPanel* root = UIPanel::create();
    root->setContentSize(Size(640, 960));
    UIButton* b = button("b", Point(100, 100));
    root->addChild(b);
    UILayer* layer = showInLayer(root);
    std::vector<TouchEventKind> events;
    b->setTouchHandler([&](UIWidget* w, TouchEventKind k) {
        events.push_back(k);
        // The widget leaves the tree from inside its own Began callback. The layer then has to
        // report Cancelled and forget the widget, and the later touchEnded must not add an Ended
        // event.
        if (k == TouchEventKind::Began) w->removeFromParent();  // a button that closes its dialog
    });
    TouchDispatcher& t = TouchDispatcher::instance();
    t.touchBegan(Point(100, 100));
    t.touchEnded(Point(100, 100));
    EXPECT_EQ(events, (std::vector<TouchEventKind>{TouchEventKind::Began, TouchEventKind::Cancelled}));
    EXPECT_EQ(layer->touchedWidget(), nullptr);

    // The layer itself going away mid-touch is safe too.
    UIButton* other = button("other", Point(300, 300));
    UILayer* second = showInLayer(other);
    t.touchBegan(Point(300, 300));
    EXPECT_EQ(second->touchedWidget(), other);
    second->removeFromParent();
    // Removing the layer can leave it alive through the autorelease pool. Draining drops that
    // reference, so the move and end below arrive with the layer gone; second and other must not
    // be used after this.
    AutoreleasePool::current().drain();
    t.touchMoved(Point(310, 300));
    t.touchEnded(Point(310, 300));
}

TEST_F(UILayerTouchTest, APressIsCancelledWhenItsLayerStopsHearingTheTouch) {
    UIButton* b = button("b", Point(100, 100));
    UILayer* layer = showInLayer(b);
    std::vector<TouchEventKind> events;
    b->setTouchHandler([&](UIWidget*, TouchEventKind k) { events.push_back(k); });
    TouchDispatcher& t = TouchDispatcher::instance();

    t.touchBegan(Point(100, 100));
    // Disabling touch in mid-press drops the highlight at once, before the touch ends.
    layer->setTouchEnabled(false);
    EXPECT_FALSE(b->isHighlighted());
    t.touchEnded(Point(100, 100));
    layer->setTouchEnabled(true);

    // The extra reference keeps the layer, and with it the button, alive after removeFromParent(),
    // so that the highlight can still be read.
    Ref<UILayer> keep(layer);
    t.touchBegan(Point(100, 100));
    layer->removeFromParent();
    EXPECT_FALSE(b->isHighlighted());
    t.touchEnded(Point(100, 100));
    // Two rounds give two Began and Cancelled pairs; neither touchEnded call reaches the handler.
    EXPECT_EQ(events, (std::vector<TouchEventKind>{TouchEventKind::Began, TouchEventKind::Cancelled,
                                                   TouchEventKind::Began, TouchEventKind::Cancelled}));
}

TEST_F(UILayerTouchTest, DisabledButtonsShowTheirPictureAndIgnoreTouches) {
    UIButton* b = button("b", Point(100, 100));
    b->setPressedScale(1.2f);
    showInLayer(b);
    auto pictureOf = [&] { return dynamic_cast<Sprite*>(b->shownPicture())->pictureName(); };
    EXPECT_EQ(pictureOf(), "ui/btn_normal.png");
    b->setEnabled(false);
    EXPECT_EQ(pictureOf(), "ui/btn_disabled.png");
    TouchDispatcher::instance().touchBegan(Point(100, 100));
    EXPECT_FALSE(b->isHighlighted());
    TouchDispatcher::instance().touchEnded(Point(100, 100));
    b->setEnabled(true);
    TouchDispatcher::instance().touchBegan(Point(100, 100));
    EXPECT_EQ(pictureOf(), "ui/btn_pressed.png");
    // The pressed scale is applied to the button's face, so it is read there and not from the
    // button's own scale.
    EXPECT_FLOAT_EQ(b->face()->scaleX(), 1.2f);
    std::vector<TouchEventKind> events;
    // The handler is set after the press began, which is why the expected events do not start with
    // Began.
    b->setTouchHandler([&](UIWidget*, TouchEventKind k) { events.push_back(k); });
    // Picture and scale change back immediately, but no event is sent yet: Moved is still
    // delivered first, and the touch then finishes as Cancelled where an enabled button would
    // report Ended.
    b->setEnabled(false);  // while pressed
    EXPECT_EQ(pictureOf(), "ui/btn_disabled.png");
    EXPECT_FLOAT_EQ(b->face()->scaleX(), 1.0f);
    TouchDispatcher::instance().touchMoved(Point(101, 100));
    EXPECT_FALSE(b->isHighlighted());
    TouchDispatcher::instance().touchEnded(Point(100, 100));
    EXPECT_EQ(events, (std::vector<TouchEventKind>{TouchEventKind::Moved, TouchEventKind::Cancelled}));

    // Without a pressed or disabled picture the normal one stands in.
    b->loadTextures(ImageRef::file("ui/btn_normal.png"), ImageRef(), ImageRef());
    // The button is still disabled here, so this checks the fallback for a missing disabled
    // picture.
    EXPECT_EQ(pictureOf(), "ui/btn_normal.png");
}

}  // namespace
}  // namespace lune
