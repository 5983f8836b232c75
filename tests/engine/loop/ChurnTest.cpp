// Actions and timers that add and remove each other from inside their callbacks, at random (with a
// fixed seed). Nothing may crash, leak or run after removal; the sanitizer build checks memory.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/engine/loop/TestTarget.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/loop/Actions.h"
#include "engine/loop/Loop.h"

using namespace lune;
using lune::test::TestTarget;

namespace {

class ChurnTest : public ::testing::Test {
protected:
    void SetUp() override { Loop::instance().reset(); }
    void TearDown() override {
        Loop::instance().reset();
        AutoreleasePool::current().drain();
    }

    ActionManager& actions() { return Loop::instance().actionManager(); }
    Scheduler& scheduler() { return Loop::instance().scheduler(); }

    TestTarget* pick() { return targets[rng() % targets.size()]; }

    // Once depth passes 2 the draw is limited to cases 0 to 4, which build no children, so
    // composites nest at most three deep and the recursion ends. Durations may come out as zero (0
    // to 0.2 s for the move, 0 to 0.09 s for the wait), and a repeat may get 0 as its count.
    FiniteTimeAction* randomAction(int depth) {
        switch (rng() % (depth > 2 ? 5 : 8)) {
            case 0: return act::moveBy(static_cast<float>(rng() % 5) * 0.05f, {1, 1});
            case 1: return act::wait(static_cast<float>(rng() % 4) * 0.03f);
            case 2:
                // Runs while the manager is stepping actions, so mutate() may remove or pause the
                // very target whose action is calling it.
                return act::call([this] {
                    ++calls;
                    mutate();
                });
            case 3: return act::fadeTo(0.1f, static_cast<uint8_t>(rng() % 256));
            // The cast gives both arms of the conditional one pointer type; removeSelf() comes up
            // in a quarter of these draws.
            case 4: return rng() % 4 == 0 ? static_cast<FiniteTimeAction*>(act::removeSelf()) : act::hide();
            case 5: return act::sequence({randomAction(depth + 1), randomAction(depth + 1), randomAction(depth + 1)});
            case 6: return act::spawn({randomAction(depth + 1), randomAction(depth + 1)});
            default: return act::repeat(randomAction(depth + 1), rng() % 3);
        }
    }

    void mutate() {
        TestTarget* t = pick();
        switch (rng() % 8) {
            case 0: actions().removeAllActionsFromTarget(t); break;
            case 1: actions().addAction(randomAction(0), t, false); break;
            case 2: {
                Action* a = randomAction(0);
                a->setTag(static_cast<int>(rng() % 3));
                actions().addAction(a, t, false);
                break;
            }
            case 3: actions().removeAllActionsByTag(static_cast<int>(rng() % 3), t); break;
            case 4: actions().pauseTarget(t); break;
            case 5: actions().resumeTarget(t); break;
            case 6:
                // Three possible keys per target make it likely that a timer with the same key is
                // still alive, which exercises rescheduling as well as adding. The callback calls
                // mutate() again, so timers also change things during the scheduler's own pass.
                scheduler().schedule([this](float) { mutate(); }, t, "k" + std::to_string(rng() % 3),
                                     static_cast<float>(rng() % 3) * 0.05f, rng() % 4, 0, false);
                break;
            default: scheduler().unscheduleAllForTarget(t); break;
        }
    }

    std::mt19937 rng{20261223};
    std::vector<TestTarget*> targets;
    int calls = 0;
};

TEST_F(ChurnTest, RandomAddAndRemoveFromCallbacksKeepsCountsRight) {
    const auto live = Object::liveCount();
    for (int i = 0; i < 30; ++i) {
        targets.push_back(new TestTarget());
        targets.back()->manager = &actions();
    }
    for (int i = 0; i < 60; ++i) actions().addAction(randomAction(0), pick(), false);
    for (int frame = 0; frame < 600; ++frame) {
        // mutate() pauses targets at random; without this regular resume, too many could stay
        // paused for the callbacks to keep coming.
        if (frame % 50 == 0) {
            for (TestTarget* t : targets) actions().resumeTarget(t);
        }
        // Keep it going from outside too.
        actions().addAction(randomAction(0), pick(), false);
        actions().addAction(randomAction(0), pick(), false);
        Loop::instance().step(1.0f / 30);
        for (TestTarget* t : targets) {
            // One reference of our own, one more while the manager holds actions for it.
            EXPECT_EQ(t->refCount(), actions().numberOfRunningActions(t) > 0 ? 2u : 1u);
        }
    }
    // Guards against a run that passes only because hardly any callback fired.
    EXPECT_GT(calls, 300);
    // Timers go first because the scheduler holds targets without retaining them. The reset then
    // drops the manager's references and the drain frees what waits in the pool, so one reference
    // must remain.
    for (TestTarget* t : targets) scheduler().unscheduleAllForTarget(t);
    actions().reset();
    AutoreleasePool::current().drain();
    for (TestTarget* t : targets) {
        EXPECT_EQ(t->refCount(), 1u);
        t->release();
    }
    EXPECT_EQ(Object::liveCount(), live);
}

}  // namespace
