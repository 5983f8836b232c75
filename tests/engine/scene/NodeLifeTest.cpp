/*
 * Checks the life of a node: entering and leaving a running tree, how that gates its actions and
 * timers, and what is released when it is destroyed. Time moves only when a test steps the loop,
 * so the expected counts and positions follow from the number of steps taken. Leaving without
 * cleanup pauses a node's work, whereas cleanup stops it for good. Tests that remove a node and
 * use it again hold it in a Ref, since the parent's reference goes with the removal.
 */
#include <gtest/gtest.h>

#include "engine/input/TouchDispatcher.h"
#include "engine/loop/Actions.h"
#include "engine/scene/Layer.h"
#include "tests/support/SceneFixture.h"

using namespace lune;
using lune::test::ProbeNode;

namespace {

class NodeLifeTest : public lune::test::SceneFixture {
protected:
    // Advances the loop by n steps of 0.1 seconds, so frames(5) is half a second. The fixed step
    // makes action progress and timer counts predictable.
    static void frames(int n) {
        for (int i = 0; i < n; ++i) Loop::instance().step(0.1f);
    }
};

}  // namespace

TEST_F(NodeLifeTest, EnterAndExitReachTheWholeSubtreeOnce) {
    Scene* scene = runScene();
    // The Ref keeps the top node, and through it the subtree, alive while it is detached further
    // down.
    Ref<ProbeNode> top(ProbeNode::create("top", &journal));
    ProbeNode* inner = ProbeNode::create("inner", &journal);
    ProbeNode* leaf = ProbeNode::create("leaf", &journal);
    top->addChild(inner);
    inner->addChild(leaf);
    EXPECT_EQ(top->enters, 0);  // not in a running tree yet
    EXPECT_FALSE(leaf->isRunning());

    scene->addChild(top.get());
    // Children enter before the parent's own enter code runs.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter leaf", "enter inner", "enter top"}));
    EXPECT_TRUE(leaf->isRunning());
    EXPECT_TRUE(top->isRunning());

    journal.clear();
    // Passing false leaves the tree without cleaning it up, so it can be added again. Children
    // exit before their parent, in the same order as they entered.
    top->removeFromParent(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"exit leaf", "exit inner", "exit top"}));
    EXPECT_FALSE(inner->isRunning());

    scene->addChild(top.get());
    EXPECT_EQ(top->enters, 2);
    EXPECT_EQ(leaf->enters, 2);
    // A child added to a running node enters at once.
    ProbeNode* late = ProbeNode::create("late");
    inner->addChild(late);
    EXPECT_EQ(late->enters, 1);

    Stage::instance().reset();
    // top left twice, once by its removal and once by the reset, while late joined for the second
    // stay alone. The single cleanup of leaf shows that the removal with false did none.
    EXPECT_EQ(top->exits, 2);
    EXPECT_EQ(late->exits, 1);
    EXPECT_EQ(leaf->cleanups, 1);  // the stage cleans up the scene it drops
}

TEST_F(NodeLifeTest, ActionsWaitUntilTheNodeRunsAndStopOnCleanup) {
    Scene* scene = runScene();
    Ref<Node> n(Node::create());
    n->runAction(act::moveBy(1.0f, Point(100, 0)));
    frames(3);
    EXPECT_EQ(n->position(), Point(0, 0));  // not running: the action waits
    // A waiting action already counts as running in this number, although it makes no progress.
    EXPECT_EQ(n->numberOfRunningActions(), 1u);

    scene->addChild(n.get());
    frames(5);
    // Five steps are 0.5 of the action's 1 second, so half of the 100 points. The three steps
    // before the node entered the tree must not count.
    EXPECT_NEAR(n->position().x, 50, 1e-3);

    Action* tagged = act::fadeOut(1.0f);
    tagged->setTag(4);
    n->runAction(tagged);
    EXPECT_EQ(n->getActionByTag(4), tagged);
    // Stopping by tag takes the fade alone; the move remains, as the count of 1 shows.
    n->stopActionByTag(4);
    EXPECT_EQ(n->getActionByTag(4), nullptr);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);

    // Passing true cleans up, which drops the remaining action, so adding the node again does not
    // bring it back.
    n->removeFromParent(true);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    scene->addChild(n.get());
    frames(5);
    EXPECT_NEAR(n->position().x, 50, 1e-3);  // stopped for good
}

TEST_F(NodeLifeTest, ExitPausesAndEnterResumesActionsAndTimers) {
    Scene* scene = runScene();
    Ref<Node> n(Node::create());
    scene->addChild(n.get());
    int ticks = 0;
    n->schedule([&](float) { ++ticks; }, "tick");
    n->runAction(act::moveBy(1.0f, Point(10, 0)));
    frames(2);
    EXPECT_EQ(ticks, 2);
    n->removeFromParent(false);  // leaves without cleanup: paused, not stopped
    frames(3);
    EXPECT_EQ(ticks, 2);
    // Two steps of 0.1 seconds cover 2 of the 10 points. The three steps taken outside the tree
    // add nothing, and the action later goes on from 2 to 3 instead of jumping ahead.
    EXPECT_NEAR(n->position().x, 2, 1e-3);
    scene->addChild(n.get());
    frames(1);
    EXPECT_EQ(ticks, 3);
    EXPECT_NEAR(n->position().x, 3, 1e-3);

    // An explicit pause has the same effect as leaving the tree: the timer stays registered and
    // ticks again after resume.
    n->pause();
    frames(2);
    EXPECT_EQ(ticks, 3);
    n->resume();
    frames(1);
    EXPECT_EQ(ticks, 4);
    EXPECT_TRUE(n->isScheduled("tick"));
    n->unschedule("tick");
    EXPECT_FALSE(n->isScheduled("tick"));
}

namespace {

// Counts the per-frame update calls and keeps the last time step for the test to read.
class Updater : public Node {
public:
    int updates = 0;
    float lastDt = 0;
    void update(float dt) override {
        ++updates;
        lastDt = dt;
    }
};

}  // namespace

TEST_F(NodeLifeTest, ScheduledUpdateAndOneShotTimers) {
    Scene* scene = runScene();
    Ref<Updater> n(new Updater());
    // A new object starts with one reference and the Ref takes another. Dropping the first leaves
    // the Ref as sole owner, as create functions do by way of the pool.
    n->release();
    n->scheduleUpdate();
    int once = 0;
    n->scheduleOnce([&](float) { ++once; }, "once", 0.25f);
    frames(2);
    EXPECT_EQ(n->updates, 0);  // waits for the node to run
    scene->addChild(n.get());
    frames(5);
    EXPECT_EQ(n->updates, 5);
    EXPECT_FLOAT_EQ(n->lastDt, 0.1f);
    // The delay of 0.25 seconds is passed on the third step. Five steps reach 0.5 seconds, enough
    // for a repeating timer to fire again, so a count of 1 shows that it ran once.
    EXPECT_EQ(once, 1);
    n->unscheduleUpdate();
    frames(1);
    EXPECT_EQ(n->updates, 5);
    n->removeFromParent();
}

TEST_F(NodeLifeTest, DestroyingATreeReleasesEverything) {
    // Objects left in the pool by earlier work are released first, or their later release would
    // distort the comparison with this count.
    AutoreleasePool::current().drain();
    const auto before = Object::liveCount();
    {
        Scene* scene = runScene();
        Layer* layer = Layer::create();
        scene->addChild(layer);
        for (int i = 0; i < 5; ++i) {
            Node* n = Node::create();
            layer->addChild(n, i % 2);
            // Each node is given several kinds of things to own or be referred to by: a user
            // object, a running action, a timer and a touch listener. Any one not let go would
            // show in the live count.
            n->setUserObject(Node::create());
            n->runAction(act::sequence({act::moveBy(2.0f, Point(5, 5)), act::fadeOut(1.0f)}));
            n->schedule([](float) {}, "idle", 0.5f);
            auto* l = TouchListener::create();
            l->onBegan = [](Touch*) { return true; };
            TouchDispatcher::instance().addListener(l, n);
        }
        // After 0.3 seconds the 3 second sequence and the 0.5 second timer are both still pending,
        // so the tree is torn down in the middle of its work.
        frames(3);
        EXPECT_EQ(TouchDispatcher::instance().listenerCount(), 5u);
        Stage::instance().reset();
        // The drain has to follow the reset, as objects from the create functions may still have
        // references in the pool.
        AutoreleasePool::current().drain();
    }
    EXPECT_EQ(Object::liveCount(), before);
    // No test code removes the listeners; they must go along with the nodes they were added for.
    EXPECT_EQ(TouchDispatcher::instance().listenerCount(), 0u);
}

TEST_F(NodeLifeTest, DestroyingANodeUnschedulesItsTimers) {
    AutoreleasePool::current().drain();
    const auto before = Object::liveCount();
    int ticks = 0;
    {
        Ref<Node> n(Node::create());
        n->onEnter();  // running without a parent, so its timer is live
        n->schedule([&](float) { ++ticks; }, "tick");
        frames(1);
        EXPECT_EQ(ticks, 1);
        n->onExit();
        n->resume();  // live again although it left: only the destructor stops it now
        frames(1);
        EXPECT_EQ(ticks, 2);
    }
    AutoreleasePool::current().drain();
    EXPECT_EQ(Object::liveCount(), before);
    frames(2);  // would reach a destroyed node if the timer were still there
    EXPECT_EQ(ticks, 2);
}

TEST_F(NodeLifeTest, UserObjectIsRetainedAndReplaced) {
    Ref<Node> n(Node::create());
    Ref<Node> a(Node::create()), b(Node::create());
    // The pool may still hold references to the node, so the test compares with this starting
    // count instead of a fixed number.
    const unsigned aRefs = a->refCount();
    n->setUserObject(a.get());
    EXPECT_EQ(a->refCount(), aRefs + 1);
    n->setUserObject(b.get());
    EXPECT_EQ(a->refCount(), aRefs);
    EXPECT_EQ(n->userObject(), b.get());
    n->setUserObject(nullptr);
    EXPECT_EQ(n->userObject(), nullptr);
}
