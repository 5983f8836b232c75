/*
 * Tests the scheduler on its own, without the loop, by calling update() with chosen steps and
 * counting callbacks. A target can have one per-frame update, ordered by priority, and several
 * timers told apart by a string key. Targets serve as keys and are not retained, so tests with
 * shorter-lived targets unschedule them first. Much of the work is in changes made from inside
 * callbacks, where entries are added, replaced or removed while the scheduler is running them. The
 * last test uses the allocation counter to check that a steady state needs no memory.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "tests/engine/loop/AllocationCounter.h"
#include "engine/core/Object.h"
#include "engine/loop/Scheduler.h"
#include "tests/support/LogCapture.h"

using namespace lune;

namespace {

class SchedulerTest : public ::testing::Test {
protected:
    Scheduler scheduler;
    Object a, b, c;  // keys only: the scheduler does not retain
};

// Lower numbers run first. The two entries of priority 0 keep their scheduling order although one
// of another priority was added between them.
TEST_F(SchedulerTest, UpdatesRunByPriorityThenInOrderOfScheduling) {
    std::vector<std::string> order;
    scheduler.scheduleUpdate(&a, 0, false, [&](float) { order.push_back("a0"); });
    scheduler.scheduleUpdate(&b, -5, false, [&](float) { order.push_back("b-5"); });
    scheduler.scheduleUpdate(&c, 0, false, [&](float) { order.push_back("c0"); });
    Object d;
    scheduler.scheduleUpdate(&d, 3, false, [&](float) { order.push_back("d3"); });
    scheduler.update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"b-5", "a0", "c0", "d3"}));
    // This key is local to the test and dies before the scheduler, which is a member of the
    // fixture.
    scheduler.unscheduleAllForTarget(&d);
}

// The entry moves from before b to after it, and the old callback is gone. A count of 2 shows that
// it was replaced, not added a second time.
TEST_F(SchedulerTest, RescheduleUpdateReplacesPriorityAndCallback) {
    std::vector<std::string> order;
    scheduler.scheduleUpdate(&a, 0, false, [&](float) { order.push_back("a-old"); });
    scheduler.scheduleUpdate(&b, 1, false, [&](float) { order.push_back("b"); });
    scheduler.scheduleUpdate(&a, 2, false, [&](float) { order.push_back("a-new"); });
    scheduler.update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a-new"}));
    EXPECT_EQ(scheduler.updateCount(), 2u);
}

// At scale 2 each step of 0.25 s counts as 0.5 s, so the 1 s timer is due after two steps. Its
// callback also receives the scaled time.
TEST_F(SchedulerTest, EverythingRunsOnScaledTime) {
    float updateDt = 0, timerDt = 0;
    int fired = 0;
    scheduler.setTimeScale(2);
    scheduler.scheduleUpdate(&a, 0, false, [&](float dt) { updateDt = dt; });
    scheduler.schedule([&](float dt) { timerDt = dt; ++fired; }, &b, "t", 1.0f, Scheduler::kForever, 0, false);
    scheduler.update(0.25f);
    EXPECT_FLOAT_EQ(updateDt, 0.5f);
    EXPECT_EQ(fired, 0);
    scheduler.update(0.25f);
    EXPECT_EQ(fired, 1);
    EXPECT_FLOAT_EQ(timerDt, 1.0f);
}

struct TimerCase {
    const char* name;
    float interval;
    // Firings after the first: 2 means three in total, and 0 means one.
    unsigned repeat;
    // Takes the place of the first interval and is not added to it. With delay 1.0 and interval
    // 0.5 the firings come at 1.0, 1.5 and 2.0 s.
    float delay;
    float dt;
    int frames;
    // Firings within each frame, not running totals; needs one entry per frame.
    std::vector<int> firesPerFrame;
};

void PrintTo(const TimerCase& c, std::ostream* os) {
    *os << "{" << " name=" << c.name
        << " interval=" << c.interval
        << " repeat=" << c.repeat
        << " delay=" << c.delay
        << " dt=" << c.dt
        << " frames=" << c.frames
        << " firesPerFrame=" << ::testing::PrintToString(c.firesPerFrame) << " }";
}

class TimerTableTest : public ::testing::TestWithParam<TimerCase> {};

// The difference in the counter gives the firings of one update alone. The key is declared after
// the scheduler and so is destroyed before it, hence the unscheduling at the end.
TEST_P(TimerTableTest, FiresWhenOwed) {
    const TimerCase& c = GetParam();
    Scheduler s;
    Object key;
    int count = 0;
    s.schedule([&](float) { ++count; }, &key, "t", c.interval, c.repeat, c.delay, false);
    std::vector<int> perFrame;
    for (int i = 0; i < c.frames; ++i) {
        const int before = count;
        s.update(c.dt);
        perFrame.push_back(count - before);
    }
    EXPECT_EQ(perFrame, c.firesPerFrame) << c.name;
    s.unscheduleAllForTarget(&key);
}

// In the third case the steps end at 0.25, 0.5, 0.75 and 1.0 s, with 2, 5, 7 and 10 firings owed
// by then, which makes 2, 3, 2 and 3 per frame. An interval of 0 fires once per update and never
// catches up. The case names contain spaces, which test names may not, so the suite is named by
// index.
INSTANTIATE_TEST_SUITE_P(
    Timers, TimerTableTest,
    ::testing::Values(
        TimerCase{"delay then interval, limited repeat", 0.5f, 2, 1.0f, 0.25f, 10, {0, 0, 0, 1, 0, 1, 0, 1, 0, 0}},
        TimerCase{"no delay: first after one interval", 0.5f, 1, 0, 0.25f, 6, {0, 1, 0, 1, 0, 0}},
        TimerCase{"long steps fire what is owed", 0.1f, Scheduler::kForever, 0, 0.25f, 4, {2, 3, 2, 3}},
        TimerCase{"one step spanning all firings", 0.1f, 4, 0, 10.0f, 2, {5, 0}},
        TimerCase{"every frame after a delay", 0, Scheduler::kForever, 0.5f, 0.25f, 4, {0, 1, 1, 1}},
        TimerCase{"every frame never catches up", 0, 2, 0, 10.0f, 4, {1, 1, 1, 0}},
        TimerCase{"once after a delay", 0, 0, 0.3f, 0.1f, 5, {0, 0, 1, 0, 0}}),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return "case" + std::to_string(info.index); });

// A third of a second is 20 frames, so 600 frames owe 30 firings on the multiples of 20. Neither
// 1/3 nor 1/60 is exact in binary, so rounding errors that built up would move some firing to a
// neighbouring frame.
TEST_F(SchedulerTest, TimerDoesNotDriftOverManyFrames) {
    std::vector<int> firedFrames;
    int frame = 0;
    scheduler.schedule([&](float) { firedFrames.push_back(frame); }, &a, "third", 1.0f / 3, Scheduler::kForever, 0, false);
    for (frame = 1; frame <= 600; ++frame) scheduler.update(1.0f / 60);
    ASSERT_EQ(firedFrames.size(), 30u);
    for (std::size_t i = 0; i < firedFrames.size(); ++i) EXPECT_EQ(firedFrames[i], static_cast<int>(20 * (i + 1)));
}

// The firings fall at 0.3, 0.4 and 0.5 s; the last 0.05 s is carried over.
TEST_F(SchedulerTest, CatchUpCallsGetTheIntervalAsDt) {
    std::vector<float> dts;
    scheduler.schedule([&](float dt) { dts.push_back(dt); }, &a, "t", 0.1f, Scheduler::kForever, 0.3f, false);
    scheduler.update(0.55f);
    ASSERT_EQ(dts.size(), 3u);
    EXPECT_FLOAT_EQ(dts[0], 0.3f);  // the first call covers the delay
    EXPECT_FLOAT_EQ(dts[1], 0.1f);
    EXPECT_FLOAT_EQ(dts[2], 0.1f);
}

// Due on the second step of 0.1 s. The timer removes itself after its only firing, so its owner
// has nothing to unschedule.
TEST_F(SchedulerTest, ScheduleOnceFiresOnceAndIsGone) {
    int fired = 0;
    scheduler.scheduleOnce([&](float) { ++fired; }, &a, "once", 0.2f);
    EXPECT_TRUE(scheduler.isScheduled("once", &a));
    for (int i = 0; i < 5; ++i) scheduler.update(0.1f);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(scheduler.isScheduled("once", &a));
    EXPECT_EQ(scheduler.timerCount(), 0u);
}

// The timer is removed while its own callback is on the stack. The scheduler has to notice this
// before the next owed firing, or the other eight would still run.
TEST_F(SchedulerTest, UnscheduleInsideItsOwnCallbackStopsTheCatchUp) {
    int fired = 0;
    scheduler.schedule(
        [&](float) {
            if (++fired == 2) scheduler.unschedule("t", &a);
        },
        &a, "t", 0.1f, Scheduler::kForever, 0, false);
    scheduler.update(1.0f);  // ten firings owed
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(scheduler.isScheduled("t", &a));
    scheduler.update(1.0f);
    EXPECT_EQ(fired, 2);
}

// The first firing is at 0.1 s, so the new interval of 0.5 s ends at 0.6 s. The steps reach 0.5 s,
// where nothing may fire yet, and then 0.6 s.
TEST_F(SchedulerTest, RescheduleInsideItsOwnCallbackTakesEffectAfterIt) {
    std::vector<std::string> calls;
    scheduler.schedule(
        [&](float) {
            calls.push_back("first");
            scheduler.schedule([&](float) { calls.push_back("second"); }, &a, "t", 0.5f, Scheduler::kForever, 0, false);
        },
        &a, "t", 0.1f, Scheduler::kForever, 0, false);
    scheduler.update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    scheduler.update(0.4f);  // the new interval counts from the last firing
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    scheduler.update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

// Scheduling an existing key changes the timer in place: the 0.6 s already counted stay, so 0.4 s
// more make it due. The firing made so far counts too, and a repeat of 0 allows just that one, so
// the last call ends the timer.
TEST_F(SchedulerTest, RescheduleKeepsTheTimeCountedAndTheFirings) {
    std::vector<std::string> calls;
    scheduler.schedule([&](float) { calls.push_back("old"); }, &a, "t", 1, Scheduler::kForever, 0, false);
    scheduler.update(0.6f);
    scheduler.schedule([&](float) { calls.push_back("new"); }, &a, "t", 1, 2, 0, false);
    scheduler.update(0.4f);  // one interval since scheduling: due
    EXPECT_EQ(calls, (std::vector<std::string>{"new"}));
    // Fewer repeats than already fired: the timer is done.
    scheduler.schedule([&](float) { calls.push_back("never"); }, &a, "t", 1, 0, 0, false);
    EXPECT_FALSE(scheduler.isScheduled("t", &a));
    scheduler.update(5);
    EXPECT_EQ(calls.size(), 1u);
}

// Scheduling from the last firing must create a new timer with its own count; if the old count
// were kept, a single firing would already be used up. The links fire on updates 2, 4 and 6, and
// the other updates would reveal an unwanted fourth.
TEST_F(SchedulerTest, LastFiringMayScheduleTheSameKeyAfresh) {
    int fired = 0;
    std::function<void(float)> again = [&](float) {
        if (++fired < 3) scheduler.scheduleOnce(again, &a, "chain", 0.5f);
    };
    scheduler.scheduleOnce(again, &a, "chain", 0.5f);
    for (int i = 0; i < 10; ++i) scheduler.update(0.25f);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(scheduler.isScheduled("chain", &a));
}

// Both victims would still have had their turn in this same update: the timer has interval 0, and
// the other update callback has a later priority. Neither may be called once removed.
TEST_F(SchedulerTest, RemovingOtherTargetsFromACallbackIsSafe) {
    int bFired = 0, cFired = 0;
    scheduler.scheduleUpdate(&a, 0, false, [&](float) {
        scheduler.unscheduleAllForTarget(&b);
        scheduler.unscheduleUpdate(&c);
    });
    scheduler.schedule([&](float) { ++bFired; }, &b, "t", 0, Scheduler::kForever, 0, false);
    scheduler.scheduleUpdate(&c, 1, false, [&](float) { ++cFired; });
    scheduler.update(0.1f);
    EXPECT_EQ(bFired, 0);
    EXPECT_EQ(cFired, 0);
    EXPECT_FALSE(scheduler.isScheduled("t", &b));
    EXPECT_FALSE(scheduler.hasUpdate(&c));
}

// The new timer's interval equals the step, so counting the running step for it would make it fire
// too early. Both additions begin with the next update.
TEST_F(SchedulerTest, AddedDuringAnUpdateStartsCountingNextUpdate) {
    int updates = 0, timer = 0;
    scheduler.scheduleOnce(
        [&](float) {
            scheduler.scheduleUpdate(&b, -1, false, [&](float) { ++updates; });
            scheduler.schedule([&](float) { ++timer; }, &c, "t", 0.1f, Scheduler::kForever, 0, false);
        },
        &a, "starter", 0);
    scheduler.update(0.1f);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(timer, 0);
    scheduler.update(0.1f);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(timer, 1);
}

// Time spent paused is not owed later: the 0.5 s from before the pause and the 0.5 s after it make
// one firing, and the 5 s in between add none.
TEST_F(SchedulerTest, PausedTargetHoldsItsUpdateAndTimers) {
    int updates = 0, fired = 0;
    scheduler.scheduleUpdate(&a, 0, false, [&](float) { ++updates; });
    scheduler.schedule([&](float) { ++fired; }, &a, "t", 1.0f, Scheduler::kForever, 0, false);
    scheduler.update(0.5f);
    scheduler.pauseTarget(&a);
    EXPECT_TRUE(scheduler.isTargetPaused(&a));
    scheduler.update(5.0f);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(fired, 0);
    scheduler.resumeTarget(&a);
    scheduler.update(0.5f);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(fired, 1);
}

// The paused flag belongs to the target and is set by the first call. Passing false for a second
// timer does not resume it; only resumeTarget() does.
TEST_F(SchedulerTest, ScheduledPausedUntilResumedAndLaterCallsKeepTheState) {
    int fired = 0;
    scheduler.schedule([&](float) { ++fired; }, &a, "t", 0, Scheduler::kForever, 0, true);
    scheduler.schedule([&](float) { ++fired; }, &a, "u", 0, Scheduler::kForever, 0, false);
    scheduler.update(0.1f);
    EXPECT_EQ(fired, 0);
    scheduler.resumeTarget(&a);
    scheduler.update(0.1f);
    EXPECT_EQ(fired, 2);
}

// A pause is not remembered for a target that has nothing scheduled, so it must come after
// scheduling.
TEST_F(SchedulerTest, PausingUnknownTargetDoesNothing) {
    scheduler.pauseTarget(&a);
    EXPECT_FALSE(scheduler.isTargetPaused(&a));
}

// The earlier value of 3 shows that a refused scale leaves the current one in place. With scale 0
// callbacks still run and get a time of 0; starting from -1 tells that apart from not being
// called.
TEST_F(SchedulerTest, BadTimeScaleIsRefused) {
    lune::test::LogCapture log;
    scheduler.setTimeScale(3);
    scheduler.setTimeScale(-1);
    EXPECT_EQ(scheduler.timeScale(), 3);
    EXPECT_TRUE(log.hasLine("Assert failed: time scale must be a finite number >= 0"));
    scheduler.setTimeScale(0);  // freezing is allowed
    float seen = -1;
    scheduler.scheduleUpdate(&a, 0, false, [&](float dt) { seen = dt; });
    scheduler.update(0.5f);
    EXPECT_EQ(seen, 0);
}

// The timer has interval 0 and would have fired later in the same update, so the reset must take
// effect in the middle of the pass and not only from the next one.
TEST_F(SchedulerTest, ResetDropsEverythingEvenFromACallback) {
    int fired = 0;
    scheduler.scheduleUpdate(&a, 0, false, [&](float) { scheduler.reset(); });
    scheduler.schedule([&](float) { ++fired; }, &b, "t", 0, Scheduler::kForever, 0, false);
    scheduler.update(0.1f);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(scheduler.timerCount(), 0u);
    EXPECT_EQ(scheduler.updateCount(), 0u);
    scheduler.update(0.1f);
    EXPECT_EQ(fired, 0);
}

// The count stays 1 with both an update and a timer registered. The owner therefore has to
// unschedule before the last release, or the scheduler would keep a dangling pointer.
TEST_F(SchedulerTest, DoesNotRetainItsTargets) {
    auto* o = new Object();
    scheduler.scheduleUpdate(o, 0, false, [](float) {});
    scheduler.schedule([](float) {}, o, "t", 1, Scheduler::kForever, 0, false);
    EXPECT_EQ(o->refCount(), 1u);
    scheduler.unscheduleAllForTarget(o);
    o->release();
    EXPECT_EQ(scheduler.timerCount(), 0u);
}

TEST_F(SchedulerTest, SteadyStateUpdateAllocatesNothing) {
    if (!lune::test::allocationCounterWorks()) GTEST_SKIP() << "allocation counter is not linked in";
    std::vector<Object*> keys;
    int calls = 0;
    for (int i = 0; i < 100; ++i) {
        keys.push_back(new Object());
        scheduler.scheduleUpdate(keys.back(), i % 3, false, [&](float) { ++calls; });
        scheduler.schedule([&](float) { ++calls; }, keys.back(), "frame", 0, Scheduler::kForever, 0, false);
        scheduler.schedule([&](float) { ++calls; }, keys.back(), "tick", 0.05f, Scheduler::kForever, 0.1f, false);
    }
    // One update runs before the count is taken, so that setup work left to the first pass is not
    // measured.
    scheduler.update(1.0f / 60);
    const auto before = lune::test::allocationCount();
    for (int i = 0; i < 120; ++i) scheduler.update(1.0f / 60);
    EXPECT_EQ(lune::test::allocationCount(), before);
    // The 120 measured updates alone make 100 * 2 * 120 = 24000 calls from the update callbacks
    // and the per-frame timers; the warm-up and the slower timers take the total above that.
    EXPECT_GT(calls, 24000);
    for (Object* k : keys) {
        scheduler.unscheduleAllForTarget(k);
        k->release();
    }
}

}  // namespace
