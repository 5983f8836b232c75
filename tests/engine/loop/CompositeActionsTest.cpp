/*
 * Checks how sequences, spawns, repeats and endless repeats share out the time of a step among
 * their children. A test starts an action on the fixture's target, advances the manager by chosen
 * steps, and then compares positions, callback counts or the journal that probes write. Step
 * lengths are picked to land on, inside or far beyond child boundaries, since that is where time
 * must be carried over or cut off. Later tests cover reversing, cloning and a null child.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "tests/engine/loop/TestTarget.h"
#include "tests/support/LogCapture.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/loop/ActionManager.h"
#include "engine/loop/Actions.h"

using namespace lune;
using lune::test::ProbeEvent;
using lune::test::TestTarget;
using lune::test::probe;

namespace {

class CompositeActionsTest : public lune::test::ActionFixture {
protected:

    // "name:kind" for every journal entry; updates carry their time rounded to 0.01.
    std::vector<std::string> trace() const {
        // A child that runs to its end leaves "s", then "u100", then "x" after its name, so a
        // missing or doubled call shows up in the comparison.
        std::vector<std::string> out;
        for (const ProbeEvent& e : journal) {
            std::string s = e.name + ":" + e.kind;
            // The cast cuts toward zero, so the half takes the sign of the time: 0.999 becomes
            // 100.4 and then 100, and -0.25 becomes -25.5 and then -25.
            if (e.kind == 'u') s += std::to_string(static_cast<int>(e.t * 100 + (e.t >= 0 ? 0.5f : -0.5f)));
            out.push_back(s);
        }
        return out;
    }

    // Probes append through a pointer to this vector; tests clear it between steps to look at one
    // step alone.
    std::vector<ProbeEvent> journal;
    std::vector<std::string> calls;
};

using Strings = std::vector<std::string>;

// The whole sequence has length zero, so even a step of 0 must finish it. The "x=10" entry proves
// that the zero-length move was applied before the next child ran.
TEST_F(CompositeActionsTest, SequenceOfInstantsAndZeroLengthRunsEveryOneInOrderInOneStep) {
    auto note = [this](const char* n) { return act::call([this, n] { calls.push_back(n); }); };
    run(act::sequence({note("a"), act::wait(0), note("b"), act::moveBy(0, {10, 0}),
                       act::callWithTarget([this](ActionTarget* t) {
                           calls.push_back("x=" + std::to_string(static_cast<int>(t->position().x)));
                       }),
                       probe("p", 0, &journal), note("c")}));
    manager.update(0.0f);
    EXPECT_EQ(calls, (Strings{"a", "b", "x=10", "c"}));
    EXPECT_EQ(trace(), (Strings{"p:s", "p:u100", "p:x"}));
    EXPECT_EQ(manager.numberOfRunningActions(target), 0u);
}

// The first step uses 0.1 + 0.1 s on a and b and leaves 0.1 of c's 0.2 s, hence u50. In the second
// step c continues without a new start, while d gets its start, full update and stop at once.
TEST_F(CompositeActionsTest, LongStepCompletesEveryCrossedChildInOrder) {
    run(act::sequence({probe("a", 0.1f, &journal), probe("b", 0.1f, &journal), probe("c", 0.2f, &journal),
                       probe("d", 0.1f, &journal)}));
    manager.update(0.3f);  // through a and b, half of c
    EXPECT_EQ(trace(), (Strings{"a:s", "a:u100", "a:x", "b:s", "b:u100", "b:x", "c:s", "c:u50"}));
    journal.clear();
    manager.update(0.5f);  // far past the end
    EXPECT_EQ(trace(), (Strings{"c:u100", "c:x", "d:s", "d:u100", "d:x"}));
    EXPECT_EQ(manager.numberOfRunningActions(target), 0u);
}

TEST_F(CompositeActionsTest, SequenceBoundaryOnAFrameEdgeFiresTheCallbackOnThatFrame) {
    int firedAt = 0, frame = 0;
    run(act::sequence({act::moveBy(0.5f, {100, 0}), act::call([&] { firedAt = frame; }), act::moveBy(0.5f, {0, 100})}));
    // The callback reads the loop variable by reference. Fifteen float steps of 1/30 need not add
    // up to exactly 0.5, yet the callback must not slip to frame 16.
    for (frame = 1; frame <= 30; ++frame) manager.update(1.0f / 30);
    EXPECT_EQ(firedAt, 15);
    EXPECT_EQ(target->pos, Point(100, 100));
}

// Had the move read its start when the sequence began, at (0, 0), its halfway point would be (5,
// 10) instead of (5, 20).
TEST_F(CompositeActionsTest, ToActionsReadTheirStartWhenTheSequenceReachesThem) {
    target->pos = {0, 0};
    run(act::sequence({act::wait(1), act::moveTo(1, {10, 20})}));
    manager.update(0.5f);
    target->pos = {0, 20};  // moved by someone else during the wait
    manager.update(0.5f);   // the move starts here, from (0, 20)
    EXPECT_EQ(target->pos, Point(0, 20));
    manager.update(0.5f);
    EXPECT_TRUE(target->pos.nearlyEquals({5, 20}));
    manager.update(0.5f);
    EXPECT_EQ(target->pos, Point(10, 20));
}

// Children start as soon as the spawn does, before any update. Even the zero-length one waits for
// the first update to finish, and the 0.25 s child gets exactly 1 as its last time although the
// step is twice as long.
TEST_F(CompositeActionsTest, SpawnFinishesShorterChildrenOnTheirOwnBoundary) {
    run(act::spawn({probe("long", 1, &journal), probe("short", 0.25f, &journal), probe("now", 0, &journal)}));
    EXPECT_EQ(trace(), (Strings{"long:s", "short:s", "now:s"}));
    journal.clear();
    manager.update(0.5f);
    EXPECT_EQ(trace(), (Strings{"long:u50", "short:u100", "short:x", "now:u100", "now:x"}));
    journal.clear();
    manager.update(0.5f);
    EXPECT_EQ(trace(), (Strings{"long:u100", "long:x"}));
    EXPECT_EQ(manager.numberOfRunningActions(target), 0u);
}

TEST_F(CompositeActionsTest, SpawnMovesAndFadesTogether) {
    target->alpha = 255;
    run(act::spawn({act::moveBy(1, {100, 0}), act::fadeOut(0.5f)}));
    manager.update(0.25f);
    EXPECT_TRUE(target->pos.nearlyEquals({25, 0}));
    // Half of the 0.5 s fade leaves 127.5 of 255, which is expected to round up.
    EXPECT_EQ(target->alpha, 128);
    manager.update(0.5f);
    EXPECT_EQ(target->alpha, 0);
    manager.update(0.25f);
    EXPECT_EQ(target->pos, Point(100, 0));
}

struct RepeatCase {
    float loop;       // seconds per loop
    unsigned times;
    // Must add up to at least loop * times, because the test ends by expecting no running action.
    std::vector<float> steps;
    // Running totals, not calls per step.
    std::vector<int> callsAfterEachStep;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print a failing case
// readably.
void PrintTo(const RepeatCase& c, std::ostream* os) {
    *os << "{" << " loop=" << c.loop
        << " times=" << c.times
        << " steps=" << ::testing::PrintToString(c.steps)
        << " callsAfterEachStep=" << ::testing::PrintToString(c.callsAfterEachStep) << " }";
}

// The base fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RepeatBoundaryTest : public CompositeActionsTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatBoundaryTest, RunsExactlyNTimesWhateverTheStepLength) {
    const RepeatCase& c = GetParam();
    int count = 0;
    run(act::repeat(act::sequence({act::wait(c.loop), act::call([&] { ++count; })}), c.times));
    std::vector<int> seen;
    for (float dt : c.steps) {
        manager.update(dt);
        seen.push_back(count);
    }
    EXPECT_EQ(seen, c.callsAfterEachStep);
    EXPECT_EQ(manager.numberOfRunningActions(target), 0u);
}

// In the first case the 0.25 s step crosses 0.1 and 0.2, giving 2 calls, and carries 0.05 s over.
// The next step reaches 0.5 s and adds the other 3.
INSTANTIATE_TEST_SUITE_P(
    Steps, RepeatBoundaryTest,
    ::testing::Values(RepeatCase{0.1f, 5, {0.25f, 0.25f}, {2, 5}},           // several loops in one step
                      RepeatCase{0.1f, 5, {10.0f}, {5}},                     // one step over everything
                      RepeatCase{0.1f, 3, {0.1f, 0.1f, 0.1f}, {1, 2, 3}},    // steps exactly on the boundaries
                      RepeatCase{0.0f, 4, {0.016f}, {4}},                    // zero-length loops: all at once
                      RepeatCase{1.0f / 3, 3, {1.0f / 6, 1.0f / 6, 1.0f / 6, 1.0f / 6, 1.0f / 6, 1.0f / 6},
                                 {0, 1, 1, 2, 2, 3}}));

TEST_F(CompositeActionsTest, RepeatRestartsTheInnerActionEachLoop) {
    run(act::repeat(probe("p", 0.5f, &journal), 2));
    manager.update(1.25f);
    EXPECT_EQ(trace(), (Strings{"p:s", "p:u100", "p:x", "p:s", "p:u100", "p:x"}));
}

// 1.25 s is two full loops (20) and half of the third (5). A loop that restarted from the original
// position would never get past 10.
TEST_F(CompositeActionsTest, RepeatOfByActionsAccumulates) {
    run(act::repeat(act::moveBy(0.5f, {10, 0}), 3));
    manager.update(1.25f);
    EXPECT_TRUE(target->pos.nearlyEquals({25, 0}));
    manager.update(1.0f);
    EXPECT_TRUE(target->pos.nearlyEquals({30, 0}));
}

// 0.35 s completes three loops and keeps 0.05 s, so another 0.05 s is enough for the fourth.
TEST_F(CompositeActionsTest, ForeverRunsEveryLoopALongStepSpansAndCarriesTheRest) {
    int count = 0;
    RepeatForever* f = act::forever(act::sequence({act::wait(0.1f), act::call([&] { ++count; })}));
    run(f);
    manager.update(0.35f);
    EXPECT_EQ(count, 3);
    manager.update(0.05f);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(f->loops(), 4u);
    EXPECT_EQ(manager.numberOfRunningActions(target), 1u);
}

// A zero-length loop fits into any step without end, so it is held to one run per update, however
// long the step.
TEST_F(CompositeActionsTest, ForeverOfAnInstantRunsOncePerFrame) {
    int count = 0;
    run(act::forever(act::call([&] { ++count; })));
    for (int i = 0; i < 5; ++i) manager.update(1.0f);
    EXPECT_EQ(count, 5);
}

// After 2 s the target is at (10, 10). The reverse undoes the last move first, passing through
// (10, 0) on its way back to the origin.
TEST_F(CompositeActionsTest, SequenceReversePlaysChildrenBackwards) {
    target->pos = {0, 0};
    Sequence* s = act::sequence({act::moveBy(1, {10, 0}), act::call([] {}), act::moveBy(1, {0, 10})});
    Sequence* r = s->reverse();
    ASSERT_NE(r, nullptr);
    run(act::sequence({s, r}));
    manager.update(2);
    EXPECT_TRUE(target->pos.nearlyEquals({10, 10}));
    manager.update(1);
    EXPECT_TRUE(target->pos.nearlyEquals({10, 0}));
    manager.update(1);
    EXPECT_TRUE(target->pos.nearlyEquals({0, 0}));
}

// One child without a reverse is enough to make the composite return null, even when its sibling
// has one, so callers must check the result.
TEST_F(CompositeActionsTest, ReverseIsNullWhenAChildHasNone) {
    EXPECT_EQ(act::sequence({act::moveBy(1, {1, 0}), act::moveTo(1, {0, 0})})->reverse(), nullptr);
    EXPECT_EQ(act::spawn({act::moveTo(1, {0, 0})})->reverse(), nullptr);
    EXPECT_EQ(act::repeat(act::removeSelf(), 2)->reverse(), nullptr);
}

// The 0.5 s scale finished early in the forward run. Reversed, it must idle for 0.5 s first so
// that the spawn mirrors itself in time.
TEST_F(CompositeActionsTest, SpawnReverseEndsShorterChildrenWithTheSpawn) {
    target->pos = {0, 0};
    target->sx = 1;
    Spawn* s = act::spawn({act::moveBy(1, {10, 0}), act::scaleBy(0.5f, 2)});
    run(act::sequence({s, s->reverse()}));
    manager.update(1.0f);
    EXPECT_FLOAT_EQ(target->sx, 2);
    manager.update(0.25f);
    EXPECT_FLOAT_EQ(target->sx, 2);  // the reversed scale waits for the last half
    manager.update(0.75f);
    EXPECT_FLOAT_EQ(target->sx, 1);
    EXPECT_TRUE(target->pos.nearlyEquals({0, 0}));
}

TEST_F(CompositeActionsTest, CloneRunsIndependently) {
    Sequence* s = act::sequence({act::moveBy(1, {10, 0})});
    Sequence* c = s->clone();
    ASSERT_NE(c, s);
    auto* other = new TestTarget();
    run(s);
    manager.addAction(c, other, false);
    manager.update(0.5f);
    manager.update(0.5f);
    EXPECT_TRUE(target->pos.nearlyEquals({10, 0}));
    EXPECT_TRUE(other->pos.nearlyEquals({10, 0}));
    other->release();
}

// The capture exists before the sequence is built, so it sees the message. The failed assertion
// does not stop the program, and the remaining child still runs.
TEST_F(CompositeActionsTest, NullChildIsLeftOutAndLogged) {
    lune::test::LogCapture log;
    int count = 0;
    run(act::sequence({nullptr, act::call([&] { ++count; })}));
    manager.update(0);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(log.hasLine("Assert failed: sequence child is null"));
}

}  // namespace
