/*
 * Checks how the action manager owns, steps, pauses and drops actions, by adding small actions to
 * test targets and stepping `manager.update` by hand with chosen times. The cases share the
 * fixture's `manager`, its `target` and the `destroyed` count. Ownership is read from reference
 * counts: a target stands at 1 while only the test holds it and at 2 while the manager holds it as
 * well. Several cases change the manager from inside a running callback, where the question is
 * what still runs in that same update. The last one counts heap allocations over many updates.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/loop/AllocationCounter.h"
#include "tests/engine/loop/TestTarget.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/loop/ActionManager.h"
#include "engine/loop/Actions.h"
#include "tests/support/LogCapture.h"

using namespace lune;
using lune::test::TestTarget;

namespace {

class ActionManagerTest : public lune::test::ActionFixture {};

TEST_F(ActionManagerTest, HoldsTheTargetWhileItHasActionsAndReleasesItAtTheEnd) {
    manager.addAction(act::moveBy(1, {10, 0}), target, false);
    manager.addAction(act::wait(2), target, false);
    // Two actions still cost one reference: the test holds one and the manager one for the target
    // as a whole.
    EXPECT_EQ(target->refCount(), 2u);
    target->release();  // only the manager holds it now
    // The raw pointer is good only until the second update. It can be read after the first because
    // the wait(2) still has one second to go and keeps the target held.
    TestTarget* t = target;
    target = nullptr;
    manager.update(1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(t->pos, Point(10, 0));
    EXPECT_EQ(manager.numberOfRunningActions(t), 1u);
    manager.update(1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(manager.targetCount(), 0u);
}

TEST_F(ActionManagerTest, FinishedActionIsStoppedAndReleased) {
    int actionDestroyed = 0;
    struct Counted : Wait {
        Counted(int* d) : Wait(0.5f), d_(d) {}
        ~Counted() override { ++*d_; }
        int* d_;
    };
    // The creation reference belongs to the pool, so the drain below leaves the manager as the
    // only owner. The action then dies inside the update that finishes it, and `a` must not be
    // used after that.
    auto* a = autoreleased(new Counted(&actionDestroyed));
    manager.addAction(a, target, false);
    AutoreleasePool::current().drain();
    EXPECT_EQ(actionDestroyed, 0);
    EXPECT_TRUE(a->isRunning());
    manager.update(0.5f);
    EXPECT_EQ(actionDestroyed, 1);
    EXPECT_EQ(target->refCount(), 1u);
}

TEST_F(ActionManagerTest, StopByTag) {
    Action* a = act::wait(5);
    Action* b = act::wait(5);
    Action* c = act::wait(5);
    a->setTag(1);
    b->setTag(2);
    c->setTag(1);
    // The order of adding matters: a and c share tag 1, and both the lookup and the single removal
    // take the one added first.
    for (Action* x : {a, b, c}) manager.addAction(x, target, false);
    EXPECT_EQ(manager.getActionByTag(1, target), a);
    EXPECT_EQ(manager.getActionByTag(3, target), nullptr);

    manager.removeActionByTag(1, target);  // the first with the tag only
    EXPECT_FALSE(a->isRunning());
    EXPECT_EQ(manager.numberOfRunningActions(target), 2u);
    EXPECT_EQ(manager.getActionByTag(1, target), c);

    // Brings tag 1 back to two holders, c and d, so that removing all by tag has more than one to
    // find, with b between them.
    Action* d = act::wait(5);
    d->setTag(1);
    manager.addAction(d, target, false);
    manager.removeAllActionsByTag(1, target);
    EXPECT_EQ(manager.numberOfRunningActions(target), 1u);
    EXPECT_EQ(manager.getActionByTag(2, target), b);
    EXPECT_FALSE(c->isRunning());
    EXPECT_FALSE(d->isRunning());

    manager.removeAllActionsByTag(2, target);
    EXPECT_EQ(manager.numberOfRunningActions(target), 0u);
    EXPECT_EQ(target->refCount(), 1u);
}

TEST_F(ActionManagerTest, TheNoTagValueIsRefused) {
    lune::test::LogCapture log;
    manager.addAction(act::wait(1), target, false);
    // The wait was given no tag. The call must be refused and logged rather than treated as a
    // match for untagged actions, so the wait stays.
    manager.removeAllActionsByTag(Action::kInvalidTag, target);
    EXPECT_EQ(manager.numberOfRunningActions(target), 1u);
    EXPECT_TRUE(log.hasLine("Assert failed: invalid action tag"));
}

TEST_F(ActionManagerTest, PausedTargetKeepsItsTimeUntilResumed) {
    manager.addAction(act::moveBy(1, {100, 0}), target, false);
    manager.update(0.5f);
    manager.pauseTarget(target);
    EXPECT_TRUE(manager.isTargetPaused(target));
    // One second would more than finish the move if paused time counted. It stays at 50, and the
    // two quarter steps after the resume bring 75 and then 100.
    manager.update(1);
    EXPECT_TRUE(target->pos.nearlyEquals({50, 0}));
    manager.resumeTarget(target);
    manager.update(0.25f);
    EXPECT_TRUE(target->pos.nearlyEquals({75, 0}));
    manager.update(0.25f);
    EXPECT_EQ(target->pos, Point(100, 0));
}

TEST_F(ActionManagerTest, AddedPausedWaitsForResume) {
    manager.addAction(act::moveBy(1, {100, 0}), target, true);
    manager.update(1);
    EXPECT_EQ(target->pos, Point(0, 0));
    // A later action keeps the target's state, whatever it asks for.
    manager.addAction(act::scaleBy(1, 2), target, false);
    // The second action was added with false, so this step shows that it neither resumed the
    // target nor ran on its own. After the resume both start from zero and finish together in one
    // second.
    manager.update(1);
    EXPECT_EQ(target->pos, Point(0, 0));
    EXPECT_EQ(target->sx, 1);
    manager.resumeTarget(target);
    manager.update(1);
    EXPECT_EQ(target->pos, Point(100, 0));
    EXPECT_EQ(target->sx, 2);
}

TEST_F(ActionManagerTest, ActionRemovingItselfInItsCallbackRunsNothingMore) {
    int after = 0;
    // Declared before it is assigned because the callback captures it by reference; the callback
    // first runs in update, when the pointer is already set.
    Sequence* s = nullptr;
    s = act::sequence({act::call([&] { manager.removeAction(s); }), act::call([&] { ++after; }), act::moveBy(1, {5, 0})});
    manager.addAction(s, target, false);
    // Two seconds cover the whole one-second sequence, so the later callback and the move would
    // both show up here if the removal did not stop the rest of the same step.
    manager.update(2);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(target->pos, Point(0, 0));
    EXPECT_FALSE(s->isRunning());
    EXPECT_EQ(manager.numberOfRunningActions(target), 0u);
    EXPECT_EQ(target->refCount(), 1u);
}

TEST_F(ActionManagerTest, RemoveSelfWithCleanupEndsTheSequenceAndFreesTheTarget) {
    target->hasParent = true;  // our reference becomes the parent's
    int after = 0;
    manager.addAction(act::sequence({act::wait(0.5f), act::removeSelf(), act::call([&] { ++after; })}), target, false);
    EXPECT_EQ(target->refCount(), 2u);
    // The target dies during the second quarter step, so the pointer is cleared beforehand and
    // only `destroyed` is checked from here on.
    target = nullptr;
    manager.update(0.25f);
    EXPECT_EQ(destroyed, 0);
    manager.update(0.25f);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(manager.targetCount(), 0u);
}

TEST_F(ActionManagerTest, CallbackMayRemoveAndAddActionsOfOtherTargets) {
    auto* other = new TestTarget();
    manager.addAction(act::moveBy(1, {10, 0}), other, false);
    int lateFrames = -1, frame = 0;
    manager.addAction(act::sequence({act::wait(0.5f), act::call([&] {
                                         manager.removeAllActionsFromTarget(other);
                                         // Starts counting with the next update.
                                         manager.addAction(act::sequence({act::wait(0.5f), act::call([&] {
                                                                              lateFrames = frame;
                                                                          })}),
                                                           other, false);
                                     })}),
                      target, false);
    // The outer callback fires in frame 2, after the other target has moved for 0.5 s and reached
    // x = 5. The new sequence gets its first quarter second in frame 3 and its second in frame 4,
    // hence 4; counting frame 2 as well would give 3.
    for (frame = 1; frame <= 4; ++frame) manager.update(0.25f);
    EXPECT_TRUE(other->pos.nearlyEquals({5, 0}));  // its move stopped half way
    EXPECT_EQ(lateFrames, 4);
    EXPECT_EQ(other->refCount(), 1u);
    other->release();
}

TEST_F(ActionManagerTest, StopAllFromInsideAnActionOfTheSameTarget) {
    int second = 0;
    manager.addAction(act::call([&] { manager.removeAllActionsFromTarget(target); }), target, false);
    // Due in the same update as the action above, so it shows that a removal takes effect at once
    // for actions of the target not yet stepped.
    manager.addAction(act::call([&] { ++second; }), target, false);
    manager.update(0.1f);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(manager.numberOfRunningActions(target), 0u);
    EXPECT_EQ(target->refCount(), 1u);
}

TEST_F(ActionManagerTest, RemovedActionIsStopped) {
    struct Shake : IntervalAction {
        Shake() : IntervalAction(1) {}
        void startWithTarget(ActionTarget* t) override {
            IntervalAction::startWithTarget(t);
            // The position is taken at the start, not in the constructor, because no target is
            // known before then.
            home = t->position();
        }
        // Ignores the progress value, so a step of any size leaves a visible offset that only
        // stop() takes back.
        void update(float) override { target()->setPosition(home + Point(3, 3)); }
        void stop() override {
            // Restores the position while the target is still at hand, before the base class
            // stops; the check covers a stop without a target.
            if (target()) target()->setPosition(home);
            IntervalAction::stop();
        }
        Shake* clone() const override { return autoreleased(new Shake()); }
        Point home;
    };
    Action* a = autoreleased(new Shake());
    manager.addAction(a, target, false);
    manager.update(0.1f);
    EXPECT_EQ(target->pos, Point(3, 3));
    manager.removeAction(a);
    EXPECT_EQ(target->pos, Point(0, 0));
}

TEST_F(ActionManagerTest, RunningActionCannotBeAddedTwice) {
    lune::test::LogCapture log;
    auto* other = new TestTarget();
    Action* a = act::wait(1);
    manager.addAction(a, target, false);
    // The second add must change nothing: the other target gets no action and the action keeps its
    // first target.
    manager.addAction(a, other, false);
    EXPECT_EQ(manager.numberOfRunningActions(other), 0u);
    EXPECT_EQ(a->target(), target);
    EXPECT_TRUE(log.hasLine("Assert failed: action is already running"));
    other->release();
}

TEST_F(ActionManagerTest, FinishedActionCanRunAgain) {
    // The manager lets go of an action when it finishes, so this reference keeps it alive for the
    // second run. That run starts from where the first ended: 10, then 15 half way, then 20.
    Ref<Action> move(act::moveBy(0.5f, {10, 0}));
    manager.addAction(move.get(), target, false);
    manager.update(0.5f);
    EXPECT_FALSE(move->isRunning());
    manager.addAction(move.get(), target, false);
    manager.update(0.25f);
    EXPECT_TRUE(target->pos.nearlyEquals({15, 0}));
    manager.update(0.25f);
    EXPECT_EQ(target->pos, Point(20, 0));
}

TEST_F(ActionManagerTest, StepsTargetsInOrderOfArrival) {
    std::vector<int> order;
    std::vector<TestTarget*> targets;
    for (int i = 0; i < 4; ++i) {
        targets.push_back(new TestTarget());
        // The index is captured by value because each callback needs its own number after the loop
        // has moved on.
        manager.addAction(act::call([&order, i] { order.push_back(i); }), targets.back(), false);
    }
    manager.update(0.1f);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    for (auto* t : targets) t->release();
}

TEST_F(ActionManagerTest, SteadyStateUpdateAllocatesNothing) {
    // Without a working counter both readings would be equal and the test would pass without
    // proving anything.
    if (!lune::test::allocationCounterWorks()) GTEST_SKIP() << "allocation counter is not linked in";
    std::vector<TestTarget*> targets;
    for (int i = 0; i < 200; ++i) {
        targets.push_back(new TestTarget());
        manager.addAction(act::sequence({act::moveBy(10, {100, 0}), act::fadeOut(10)}), targets.back(), false);
        manager.addAction(act::forever(act::sequence({act::rotateBy(0.5f, 90), act::wait(0.1f)})), targets.back(),
                          false);
    }
    // The first update starts the actions, and what they allocate for that is kept out of the
    // count. The 120 updates after it last two seconds, so the 0.6 s loop restarts three times
    // within the measured part while the ten-second moves are still running.
    manager.update(1.0f / 60);  // warm up
    const auto before = lune::test::allocationCount();
    for (int i = 0; i < 120; ++i) manager.update(1.0f / 60);
    EXPECT_EQ(lune::test::allocationCount(), before);
    for (auto* t : targets) t->release();
}

}  // namespace
