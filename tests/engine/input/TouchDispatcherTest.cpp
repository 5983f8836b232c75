#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/TouchDispatcher.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/LogCapture.h"

using namespace lune;

namespace {

// The two answers are independent: claims is what onBegan returns, swallows is copied to the
// listener's flag.
struct ListenerSetup {
    bool claims;
    bool swallows;
};

// A listener that notes every call in a shared journal as "<event> <name>".
TouchListener* journalled(const std::string& name, ListenerSetup setup, std::vector<std::string>& journal) {
    TouchListener* l = TouchListener::create();
    l->swallow = setup.swallows;
    // The journal is captured by reference and must outlive the listener; name and setup are
    // copied, since they are gone when this function returns.
    l->onBegan = [&journal, name, setup](Touch*) {
        journal.push_back("began " + name);
        return setup.claims;
    };
    l->onMoved = [&journal, name](Touch*) { journal.push_back("moved " + name); };
    l->onEnded = [&journal, name](Touch*) { journal.push_back("ended " + name); };
    l->onCancelled = [&journal, name](Touch*) { journal.push_back("cancelled " + name); };
    return l;
}

class TouchDispatcherTest : public lune::test::SceneFixture {
protected:
    TouchDispatcher& touches = TouchDispatcher::instance();

    // Adds a node with a journalled listener to `parent`.
    Node* stacked(Node* parent, const std::string& name, ListenerSetup setup, int z = 0) {
        // The new node is held by its parent, and the listener is tied to the node, so callers
        // keep the returned pointer just to change or remove it.
        Node* n = Node::create();
        n->setName(name);
        parent->addChild(n, z);
        touches.addListener(journalled(name, setup, journal), n);
        return n;
    }
    // A whole touch with no move between, so each claimer notes one "began" and one "ended".
    void tap(Point p = Point(10, 10)) {
        touches.touchBegan(p);
        touches.touchEnded(p);
    }
};

// One row of the table: how the three listeners behave and the full journal expected from one
// touch.
struct StackCase {
    const char* label;
    ListenerSetup bottom, middle, top;
    std::vector<std::string> expected;
};

// GoogleTest finds this by its name and prints the label on failure instead of the raw bytes of
// the struct.
void PrintTo(const StackCase& c, std::ostream* os) { *os << c.label; }

class ThreeStackedListeners : public TouchDispatcherTest, public ::testing::WithParamInterface<StackCase> {};

// The first value is claims, the second swallows.
constexpr ListenerSetup kClaim{true, false};
constexpr ListenerSetup kClaimSwallow{true, true};
constexpr ListenerSetup kPass{false, false};
constexpr ListenerSetup kPassSwallow{false, true};  // swallowing means nothing without a claim

}  // namespace

TEST_P(ThreeStackedListeners, ClaimingAndSwallowingTopDown) {
    const StackCase& c = GetParam();
    Scene* scene = runScene();
    // Added bottom first: later arrivals draw over earlier ones.
    stacked(scene, "bottom", c.bottom);
    stacked(scene, "middle", c.middle);
    stacked(scene, "top", c.top);
    // One began, one moved and one ended, at different points; a listener that did not claim
    // appears in the journal once at most.
    touches.touchBegan(Point(5, 5));
    touches.touchMoved(Point(6, 6));
    touches.touchEnded(Point(7, 7));
    EXPECT_EQ(journal, c.expected) << c.label;
    // The touch must be over even in the rows where nobody claimed it.
    EXPECT_FALSE(touches.isTouchActive());
}

// Setups are given bottom first, while the journals read top first. In the last row top claims
// without swallowing, so middle is asked; middle claims and swallows, so bottom is not. Moves and
// the end then go to top and middle in that same order.
INSTANTIATE_TEST_SUITE_P(
    Table, ThreeStackedListeners,
    ::testing::Values(
        StackCase{"all claim, none swallows",
                  kClaim, kClaim, kClaim,
                  {"began top", "began middle", "began bottom", "moved top", "moved middle", "moved bottom",
                   "ended top", "ended middle", "ended bottom"}},
        StackCase{"top swallows its claim",
                  kClaimSwallow, kClaim, kClaimSwallow,
                  {"began top", "moved top", "ended top"}},
        StackCase{"top passes although swallowing, middle swallows",
                  kClaim, kClaimSwallow, kPassSwallow,
                  {"began top", "began middle", "moved middle", "ended middle"}},
        StackCase{"top claims, middle passes, bottom claims",
                  kClaimSwallow, kPass, kClaim,
                  {"began top", "began middle", "began bottom", "moved top", "moved bottom", "ended top",
                   "ended bottom"}},
        StackCase{"nobody claims",
                  kPass, kPass, kPassSwallow,
                  {"began top", "began middle", "began bottom"}},
        StackCase{"top shares, middle swallows, bottom never asked",
                  kClaim, kClaimSwallow, kClaim,
                  {"began top", "began middle", "moved top", "moved middle", "ended top", "ended middle"}}));

TEST_F(TouchDispatcherTest, ZOrderAndNestingDecideWhoIsOnTop) {
    Scene* scene = runScene();
    // The z of 5 beats the order of arrival, so this whole subtree lies over "low".
    Node* high = stacked(scene, "high", kClaim, 5);  // added first but drawn last
    stacked(scene, "low", kClaim, 0);
    stacked(high, "underHigh", kClaim, -1);  // drawn before its parent
    // Children with z 0 or more draw after their parent and those below 0 before it. Asked from
    // the top, that gives overHigh, high, underHigh and then low.
    stacked(high, "overHigh", kClaim, 0);
    // No frame has been drawn since the tree was built: the dispatcher brings the order up to date.
    tap();
    EXPECT_EQ(journal, (std::vector<std::string>{"began overHigh", "began high", "began underHigh", "began low",
                                                 "ended overHigh", "ended high", "ended underHigh", "ended low"}));
}

TEST_F(TouchDispatcherTest, ListenersOfOneOwnerGoInRegistrationOrder) {
    Scene* scene = runScene();
    Node* n = Node::create();
    scene->addChild(n);
    touches.addListener(journalled("first", kClaim, journal), n);
    touches.addListener(journalled("second", kClaim, journal), n);
    // With a single owner there is no drawing order to go by, so the first registered is asked
    // first, unlike sibling nodes, where the last added comes first.
    touches.touchBegan(Point(0, 0));
    EXPECT_EQ(journal, (std::vector<std::string>{"began first", "began second"}));
    touches.touchCancelled();
}

TEST_F(TouchDispatcherTest, HiddenStoppedAndDisabledListenersAreSkipped) {
    Scene* scene = runScene();
    Node* hiddenSelf = stacked(scene, "hiddenSelf", kClaim);
    Node* box = Node::create();
    scene->addChild(box);
    stacked(box, "hiddenParent", kClaim);
    Ref<Node> loose(Node::create());  // never added: not running
    touches.addListener(journalled("loose", kClaim, journal), loose.get());
    Node* disabled = Node::create();
    scene->addChild(disabled);
    TouchListener* off = journalled("disabled", kClaim, journal);
    // Switched off before it is registered, and never switched on again, so it is missing from
    // both journals below.
    off->enabled = false;
    touches.addListener(off, disabled);
    // Passes instead of claiming, so it shows that the touch was dispatched at all while leaving
    // no "ended" entry.
    stacked(scene, "plain", kPass);

    hiddenSelf->setVisible(false);
    // Hiding the box alone must silence the listener on its child, which is itself still visible.
    box->setVisible(false);
    tap();
    EXPECT_EQ(journal, std::vector<std::string>{"began plain"});

    // Shown again, they take part again.
    journal.clear();
    // Becoming visible needs no new registration. The loose and disabled listeners stay out, as
    // nothing about them has changed.
    hiddenSelf->setVisible(true);
    box->setVisible(true);
    tap();
    EXPECT_EQ(journal, (std::vector<std::string>{"began plain", "began hiddenParent", "began hiddenSelf",
                                                 "ended hiddenParent", "ended hiddenSelf"}));
}

TEST_F(TouchDispatcherTest, OneTouchAtATime) {
    Scene* scene = runScene();
    stacked(scene, "n", kClaim);
    touches.touchBegan(Point(1, 1));
    touches.touchBegan(Point(2, 2));  // a second finger: ignored
    touches.touchMoved(Point(3, 3));
    // The ignored second finger leaves no trace: the previous location is (1, 1) from the first
    // finger and not (2, 2).
    EXPECT_EQ(touches.currentTouch()->location(), Point(3, 3));
    EXPECT_EQ(touches.currentTouch()->previousLocation(), Point(1, 1));
    EXPECT_EQ(touches.currentTouch()->startLocation(), Point(1, 1));
    touches.touchEnded(Point(4, 4));
    touches.touchMoved(Point(5, 5));  // no touch down: ignored
    touches.touchEnded(Point(5, 5));
    EXPECT_EQ(journal, (std::vector<std::string>{"began n", "moved n", "ended n"}));

    // A touch nobody claimed still blocks a second one until it ends.
    journal.clear();
    Node* top = stacked(scene, "top", kPassSwallow);
    (void)top;
    touches.touchBegan(Point(1, 1));
    EXPECT_EQ(journal, (std::vector<std::string>{"began top", "began n"}));
    // Two listeners were asked, but top passed, so n is the one claimer. Top's swallow flag has no
    // effect without a claim.
    EXPECT_EQ(touches.claimerCount(), 1u);
    touches.touchCancelled();
    // Cancelling tells the claimer through onCancelled and also ends the touch.
    EXPECT_EQ(journal.back(), "cancelled n");
    EXPECT_FALSE(touches.isTouchActive());
}

TEST_F(TouchDispatcherTest, TouchIdsAndLocationsReachTheListener) {
    Scene* scene = runScene();
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<int> ids;
    Point ended;
    TouchListener* l = TouchListener::create();
    l->onBegan = [&](Touch* t) {
        // Just the id is kept, as the test needs nothing else from the touch once the callback is
        // over.
        ids.push_back(t->id());
        return true;
    };
    l->onEnded = [&](Touch* t) { ended = t->location(); };
    touches.addListener(l, n);
    tap(Point(1, 2));
    touches.touchBegan(Point(3, 4));
    touches.touchEnded(Point(8, 9));
    ASSERT_EQ(ids.size(), 2u);
    // Two touches one after the other must be told apart by id, even though they never overlap.
    EXPECT_NE(ids[0], ids[1]);
    // The end location is the one given to touchEnded, (8, 9), not where the touch began.
    EXPECT_EQ(ended, Point(8, 9));
}

TEST_F(TouchDispatcherTest, RemovingListenersDuringDispatchIsSafe) {
    Scene* scene = runScene();
    Node* bottom = stacked(scene, "bottom", kClaim);
    Node* middle = stacked(scene, "middle", kClaim);
    Node* top = Node::create();
    scene->addChild(top);
    // Kept as a plain pointer so that the callback can name its own listener when removing it.
    TouchListener* self = TouchListener::create();
    // The top listener destroys the middle owner and removes itself while claiming.
    self->onBegan = [&](Touch*) {
        journal.push_back("began top");
        middle->removeFromParent();  // only the scene held it: destroyed now
        touches.removeListener(self);
        return true;
    };
    self->onEnded = [&](Touch*) { journal.push_back("ended top"); };
    touches.addListener(self, top);
    EXPECT_EQ(touches.listenerCount(), 3u);
    // Releases the creation references still in the pool. Without this the middle node would
    // outlive removeFromParent() in the callback and not be destroyed in mid-dispatch.
    AutoreleasePool::current().drain();

    tap();
    // Top returned true but had already removed itself, so it gets no "ended". Middle was
    // destroyed before its turn, and the dispatch still goes on to bottom.
    EXPECT_EQ(journal, (std::vector<std::string>{"began top", "began bottom", "ended bottom"}));
    EXPECT_EQ(touches.listenerCount(), 1u);

    // A claimer removed in the middle of its touch hears nothing more.
    journal.clear();
    // Claims without swallowing and writes nothing, so bottom is asked as well and its entries are
    // the only ones in the journal.
    TouchListener* again = TouchListener::create();
    again->onBegan = [](Touch*) { return true; };
    touches.addListener(again, top);
    touches.touchBegan(Point(0, 0));
    // Bottom has claimed by now. Removing its listeners must also take it off the list of
    // claimers, or "ended bottom" would follow.
    touches.removeListenersFor(bottom);
    touches.touchEnded(Point(0, 0));
    EXPECT_EQ(journal, std::vector<std::string>{"began bottom"});
}

TEST_F(TouchDispatcherTest, DestroyedOwnerTakesItsListenersAlong) {
    Scene* scene = runScene();
    // Empties the pool first, so that objects left from building the scene are not counted in the
    // starting value and then lost from the final one.
    AutoreleasePool::current().drain();
    const auto before = Object::liveCount();
    Node* n = stacked(scene, "n", kClaim);
    stacked(n, "child", kClaim);
    EXPECT_EQ(touches.listenerCount(), 2u);
    // Both listeners claim here, so the nodes are destroyed while the dispatcher is still tracking
    // them as claimers.
    touches.touchBegan(Point(0, 0));
    n->removeFromParent();
    AutoreleasePool::current().drain();  // node, child and both listeners are gone
    EXPECT_EQ(touches.listenerCount(), 0u);
    EXPECT_EQ(touches.claimerCount(), 0u);
    touches.touchEnded(Point(0, 0));  // claimers are gone: nobody to tell
    EXPECT_EQ(journal, (std::vector<std::string>{"began child", "began n"}));
    // Equal counts show that the dispatcher kept no reference to the nodes or their listeners.
    EXPECT_EQ(Object::liveCount(), before);
}

TEST_F(TouchDispatcherTest, ListenerSurvivesItsOwnerLeavingAndComingBack) {
    Scene* scene = runScene();
    // The Ref keeps the node alive after it leaves the scene; otherwise its listener would be
    // dropped along with it.
    Ref<Node> n(stacked(scene, "n", kClaim));
    n->removeFromParent();
    // The listener is still registered, but its owner is not in the running scene, so the tap
    // passes it by.
    tap();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(touches.listenerCount(), 1u);
    scene->addChild(n.get());
    tap();
    EXPECT_EQ(journal, (std::vector<std::string>{"began n", "ended n"}));
}

TEST_F(TouchDispatcherTest, RefusedRegistrations) {
    test::LogCapture log;
    Scene* scene = runScene();
    Node* n = Node::create();
    scene->addChild(n);
    // Given no callbacks at all, which the last part of the test relies on.
    TouchListener* l = TouchListener::create();
    touches.addListener(nullptr, n);
    touches.addListener(l, nullptr);
    // The two refused calls before this leave the listener free, so this one succeeds and the
    // repeat below is the duplicate.
    touches.addListener(l, n);
    touches.addListener(l, n);
    EXPECT_TRUE(log.hasLine("Assert failed: addListener: the touch listener is null"));
    EXPECT_TRUE(log.hasLine("Assert failed: addListener: a touch listener needs an owner node"));
    EXPECT_TRUE(log.hasLine("Assert failed: addListener: the touch listener is already registered"));
    EXPECT_EQ(touches.listenerCount(), 1u);
    // A listener without onBegan never claims.
    tap();
    // The tap must also get through without calling the empty onBegan.
    EXPECT_EQ(touches.claimerCount(), 0u);
}

TEST_F(TouchDispatcherTest, CancellingFromInsideBeganStopsTheDispatch) {
    Scene* scene = runScene();
    stacked(scene, "bottom", kClaim);
    Node* top = Node::create();
    scene->addChild(top);
    TouchListener* l = TouchListener::create();
    // Cancels the touch from within its own dispatch and then still tries to claim it.
    l->onBegan = [&](Touch*) {
        journal.push_back("began top");
        touches.touchCancelled();
        return true;
    };
    touches.addListener(l, top);
    touches.touchBegan(Point(0, 0));
    // Bottom would have claimed, but with the touch gone it must not be asked, and the late true
    // from top must not bring the touch back.
    EXPECT_EQ(journal, std::vector<std::string>{"began top"});
    EXPECT_FALSE(touches.isTouchActive());
}

// Headless frames with the order on demand skip the walk; the touch renumbers and picks the same
// listeners, in the same order, as when every frame walks the tree.
class OrderOnDemand : public TouchDispatcherTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OrderOnDemand, ReorderedTreeBetweenHeadlessFramesTouchesTheSameListeners) {
    const bool onDemand = GetParam();
    Stage& stage = Stage::instance();
    stage.setVisitOrderOnDemand(onDemand);
    Scene* scene = runScene();
    Node* low = stacked(scene, "low", kClaim, 0);
    Node* high = stacked(scene, "high", kClaim, 5);
    Node* inner = stacked(high, "inner", kClaim, 0);
    Loop::instance().step(1.0f / 30);
    tap();
    EXPECT_EQ(journal, (std::vector<std::string>{"began inner", "began high", "began low", "ended inner",
                                                 "ended high", "ended low"}));
    journal.clear();

    // Reordered, hidden and shown again over a few frames, then touched.
    low->setZOrder(10);
    Loop::instance().step(1.0f / 30);
    inner->setVisible(false);
    Loop::instance().step(1.0f / 30);
    inner->setVisible(true);
    inner->setZOrder(-1);
    Loop::instance().step(1.0f / 30);
    EXPECT_EQ(stage.framesDrawn(), 4u);
    EXPECT_EQ(stage.isVisitOrderStale(), onDemand);
    tap();
    EXPECT_FALSE(stage.isVisitOrderStale());
    EXPECT_EQ(journal, (std::vector<std::string>{"began low", "began high", "began inner", "ended low",
                                                 "ended high", "ended inner"}));
    EXPECT_GT(low->visitOrder(), high->visitOrder());
    EXPECT_GT(high->visitOrder(), inner->visitOrder());
}

INSTANTIATE_TEST_SUITE_P(EveryFrameAndOnDemand, OrderOnDemand, ::testing::Bool());

TEST_F(TouchDispatcherTest, StageResetPutsTheOrderBackToEveryFrame) {
    Stage::instance().setVisitOrderOnDemand(true);
    Stage::instance().reset();
    EXPECT_FALSE(Stage::instance().visitOrderOnDemand());
    Scene* scene = runScene();
    stacked(scene, "only", kClaim);
    Loop::instance().step(1.0f / 30);
    EXPECT_FALSE(Stage::instance().isVisitOrderStale());
}
