/*
 * Drives the frame loop by hand, through run() and on the real clock, and checks what happens in a
 * frame, in which order and on which frame number. The loop is a single shared instance, so the
 * fixture resets it around each test. Callbacks, frame clients and pooled objects write into one
 * list or counter, which makes their order comparable. Objects used as scheduler keys are locals
 * and have to be unscheduled before they go out of scope if their entries are still alive. The
 * last test checks how an application object registers itself.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "tests/engine/loop/TestTarget.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/loop/Actions.h"
#include "engine/loop/Application.h"
#include "engine/loop/Loop.h"
#include "tests/support/LogCapture.h"

using namespace lune;
using lune::test::TestTarget;

namespace {

// Writes into the same list as the test's callbacks, so client calls can be ordered against
// actions and timers. The list belongs to the test.
struct Journal : FrameClient {
    std::vector<std::string>* out;
    explicit Journal(std::vector<std::string>* o) : out(o) {}
    void onFrameBegin(float) override { out->push_back("begin"); }
    void onFrameDraw() override { out->push_back("draw"); }
};

// Put into the autorelease pool, it turns the moment of the drain into a list entry, because its
// destructor runs when the pool lets go of the last reference.
struct Noisy : Object {
    std::vector<std::string>* out;
    explicit Noisy(std::vector<std::string>* o) : out(o) {}
    ~Noisy() override { out->push_back("drained"); }
};

class LoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        Loop::instance().reset();
        target = new TestTarget();
        target->manager = &loop().actionManager();
    }
    // The reset comes first: it makes the manager give up its reference to the target and forgets
    // the frame client, which was a local of the test body and no longer exists.
    void TearDown() override {
        loop().reset();
        target->release();
        AutoreleasePool::current().drain();
    }
    static Loop& loop() { return Loop::instance(); }
    void run(Action* a) { loop().actionManager().addAction(a, target, false); }

    TestTarget* target = nullptr;
};

// The expected frame is the delay divided by interval * scale, rounded up. With 1/30, 3 and 0.7 a
// frame is worth 0.1 s of game time, which gives frame 7.
struct DelayCase {
    float interval;
    float scale;
    // In game time, after scaling.
    float delay;
    int frame;  // the frame whose step fires the callback
};

void PrintTo(const DelayCase& c, std::ostream* os) {
    *os << "{" << " interval=" << c.interval
        << " scale=" << c.scale
        << " delay=" << c.delay
        << " frame=" << c.frame << " }";
}

class DelayUnderScaleTest : public LoopTest, public ::testing::WithParamInterface<DelayCase> {};

// The count already includes the running frame when the callback reads it, so the first frame is
// 1. Five extra frames let a late callback record its wrong number instead of leaving 0.
TEST_P(DelayUnderScaleTest, CallbackFiresOnExactlyTheOwedFrame) {
    const DelayCase& c = GetParam();
    loop().setFrameInterval(c.interval);
    loop().setTimeScale(c.scale);
    uint64_t firedOn = 0;
    run(act::sequence({act::wait(c.delay), act::call([&] { firedOn = loop().frameCount(); })}));
    for (int i = 0; i < c.frame + 5; ++i) loop().stepFrames(1);
    EXPECT_EQ(firedOn, static_cast<uint64_t>(c.frame));
}

// In the last case a frame is worth 0.04 * 2.5 = 0.1 s, so 3.3 s are owed after 33 frames. A
// strict comparison of float sums could fire one frame late.
INSTANTIATE_TEST_SUITE_P(Frames, DelayUnderScaleTest,
                         ::testing::Values(DelayCase{1.0f / 30, 2, 1, 15}, DelayCase{1.0f / 30, 1, 1, 30},
                                           DelayCase{1.0f / 60, 1, 1, 60}, DelayCase{1.0f / 60, 0.5f, 0.25f, 30},
                                           DelayCase{1.0f / 30, 3, 0.7f, 7}, DelayCase{0.1f, 1, 0.7f, 7},
                                           DelayCase{1.0f / 30, 1.5f, 2, 40},
                                           // These frame times sum to a hair below the delay.
                                           DelayCase{1.0f / 25, 0.5f, 1, 50}, DelayCase{1.0f / 25, 2.5f, 1, 10},
                                           DelayCase{1.0f / 25, 2.5f, 3.3f, 33}));

// Uses the same table for a scheduler timer, so waits in actions and timers cannot disagree about
// the frame. It also advances with a single stepFrames() call instead of many.
TEST_P(DelayUnderScaleTest, TimerFiresOnTheSameFrame) {
    const DelayCase& c = GetParam();
    loop().setFrameInterval(c.interval);
    loop().setTimeScale(c.scale);
    Object key;
    uint64_t firedOn = 0;
    loop().scheduler().scheduleOnce([&](float) { firedOn = loop().frameCount(); }, &key, "t", c.delay);
    loop().stepFrames(c.frame + 5);
    EXPECT_EQ(firedOn, static_cast<uint64_t>(c.frame));
}

TEST_F(LoopTest, FrameOrderIsBeginActionsUpdatesTimersDrawThenDrain) {
    std::vector<std::string> order;
    Journal client(&order);
    loop().setFrameClient(&client);
    Object key;
    loop().scheduler().scheduleUpdate(&key, 0, false, [&](float) {
        order.push_back("update");
        // Created in the middle of the frame, yet its entry must come after "draw": pooled objects
        // stay valid until the frame has been drawn.
        autoreleased(new Noisy(&order));
    });
    loop().scheduler().schedule([&](float) { order.push_back("timer"); }, &key, "t", 0, Scheduler::kForever, 0, false);
    run(act::call([&] { order.push_back("action"); }));
    loop().step(1.0f / 60);
    EXPECT_EQ(order, (std::vector<std::string>{"begin", "action", "update", "timer", "draw", "drained"}));
    // The scheduler keeps only the pointer, so the entry has to go before the local key does.
    loop().scheduler().unscheduleAllForTarget(&key);
}

TEST_F(LoopTest, AutoreleasePoolIsDrainedAfterEveryStep) {
    const auto live = Object::liveCount();
    autoreleased(new Object());
    EXPECT_EQ(Object::liveCount(), live + 1);
    loop().step(0.01f);
    EXPECT_EQ(Object::liveCount(), live);
    // An object made during a frame is gone at the end of that frame unless someone keeps it.
    Object* kept = nullptr;
    // Two objects are made in the frame and one is retained. Ending at live + 1 also shows that
    // the finished action itself has been freed.
    run(act::call([&] {
        autoreleased(new Object());
        kept = autoreleased(new Object());
        kept->retain();
    }));
    loop().step(0.01f);
    EXPECT_EQ(Object::liveCount(), live + 1);
    kept->release();
}

// A stopped loop skips the whole frame, client calls and pool drain included, so the pooled object
// must not have been freed either. Ticks and frame count begin only after startAnimation().
TEST_F(LoopTest, StoppedLoopRunsNoFrames) {
    std::vector<std::string> order;
    Journal client(&order);
    loop().setFrameClient(&client);
    int ticks = 0;
    Object key;
    loop().scheduler().scheduleUpdate(&key, 0, false, [&](float) { ++ticks; });
    autoreleased(new Noisy(&order));
    loop().stopAnimation();
    EXPECT_FALSE(loop().isAnimating());
    loop().stepFrames(10);
    EXPECT_EQ(loop().frameCount(), 0u);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(order.empty());
    loop().startAnimation();
    loop().stepFrames(2);
    EXPECT_EQ(loop().frameCount(), 2u);
    EXPECT_EQ(ticks, 2);
    loop().scheduler().unscheduleAllForTarget(&key);
}

// Pausing differs from stopping: frames are still counted and drawn, but no time passes. At the
// default 1/60 s interval the 30 frames before the pause give 0.5 s and half of the 60 units; the
// 30 after it finish the move.
TEST_F(LoopTest, PausedLoopDrawsAndDrainsButTimeStandsStill) {
    std::vector<std::string> order;
    Journal client(&order);
    loop().setFrameClient(&client);
    int ticks = 0;
    Object key;
    loop().scheduler().scheduleUpdate(&key, 0, false, [&](float) { ++ticks; });
    run(act::moveBy(1, {60, 0}));
    loop().stepFrames(30);
    loop().pause();
    autoreleased(new Noisy(&order));
    order.clear();
    loop().stepFrames(30);
    EXPECT_EQ(loop().frameCount(), 60u);
    EXPECT_EQ(ticks, 30);
    EXPECT_NEAR(loop().elapsed(), 0.5, 1e-6);
    EXPECT_TRUE(target->pos.nearlyEquals({30, 0}, 1e-3f));
    EXPECT_EQ(order.size(), 61u);  // begin and draw of 30 frames, and the drain of the first
    EXPECT_EQ(order[2], "drained");
    loop().resume();
    loop().stepFrames(30);
    EXPECT_EQ(target->pos, Point(60, 0));
    loop().scheduler().unscheduleAllForTarget(&key);
}

// Ten frames of 0.05 s give 0.5 s and ten more at double speed give 1.0 s. The scale changes the
// time but not the frame count.
TEST_F(LoopTest, ElapsedIsGameTime) {
    loop().setFrameInterval(0.05f);
    loop().stepFrames(10);
    loop().setTimeScale(2);
    loop().stepFrames(10);
    EXPECT_EQ(loop().frameCount(), 20u);
    EXPECT_NEAR(loop().elapsed(), 1.5, 1e-5);
}

// Settings are moved away from their defaults first, since otherwise a reset that did nothing
// would pass. The reference count of 1 shows that the manager let go of the target, and the zero
// update count means the local key needs no unscheduling.
TEST_F(LoopTest, ResetGoesBackToAFreshState) {
    std::vector<std::string> order;
    Journal client(&order);
    loop().setFrameClient(&client);
    loop().setFrameInterval(0.1f);
    loop().setTimeScale(3);
    loop().setClock(ClockKind::Real);
    loop().pause();
    loop().stopAnimation();
    loop().end();
    run(act::wait(10));
    Object key;
    loop().scheduler().scheduleUpdate(&key, 0, false, [](float) {});
    loop().startAnimation();
    loop().step(0.1f);
    loop().reset();
    EXPECT_EQ(loop().clock(), ClockKind::Manual);
    EXPECT_FLOAT_EQ(loop().frameInterval(), 1.0f / 60);
    EXPECT_EQ(loop().timeScale(), 1);
    EXPECT_EQ(loop().frameClient(), nullptr);
    EXPECT_FALSE(loop().isPaused());
    EXPECT_TRUE(loop().isAnimating());
    EXPECT_FALSE(loop().isEnding());
    EXPECT_EQ(loop().frameCount(), 0u);
    EXPECT_EQ(loop().elapsed(), 0);
    EXPECT_EQ(loop().actionManager().numberOfRunningActions(target), 0u);
    EXPECT_EQ(target->refCount(), 1u);
    EXPECT_EQ(loop().scheduler().updateCount(), 0u);
    // Actions still follow the loop after a reset.
    run(act::moveBy(0.1f, {1, 0}));
    loop().step(0.1f);
    EXPECT_EQ(target->pos, Point(1, 0));
}

// The delay of 0.5 s is reached on the fifth frame of 0.1 s. end() is called inside that frame,
// and run() returns without starting a sixth.
TEST_F(LoopTest, EndMakesRunReturn) {
    Object key;
    loop().scheduler().schedule([&](float) { loop().end(); }, &key, "quit", 0, 0, 0.5f, false);
    loop().setFrameInterval(0.1f);
    loop().run();
    EXPECT_TRUE(loop().isEnding());
    EXPECT_EQ(loop().frameCount(), 5u);
}

// With no frames there are no callbacks, and with no client there is no onIdle(), so nothing could
// ever start the loop again from inside run().
TEST_F(LoopTest, StoppedManualRunWithoutClientReturnsInsteadOfSpinning) {
    lune::test::LogCapture log;
    loop().stopAnimation();
    loop().run();
    EXPECT_EQ(loop().frameCount(), 0u);
    EXPECT_TRUE(log.hasLine("Assert failed: run: the loop is stopped and has no client"));
}

// onIdle() is called while the loop is stopped, and its third call starts the animation. Ending
// from the draw of frame 2 makes run() return with exactly two frames counted.
TEST_F(LoopTest, StoppedRunPollsTheClientUntilItStartsAgain) {
    struct Waker : FrameClient {
        int idles = 0;
        void onIdle() override {
            if (++idles == 3) Loop::instance().startAnimation();
        }
        void onFrameDraw() override {
            if (Loop::instance().frameCount() == 2) Loop::instance().end();
        }
    } client;
    loop().setFrameClient(&client);
    loop().stopAnimation();
    loop().run();
    EXPECT_EQ(client.idles, 3);
    EXPECT_EQ(loop().frameCount(), 2u);
}

// Measured times depend on how busy the machine is, so the bounds are loose. The upper one holds
// because a single real step is limited to kMaxRealStep.
TEST_F(LoopTest, RealClockRunsFramesOnMeasuredTime) {
    loop().setClock(ClockKind::Real);
    loop().setFrameInterval(0.005f);
    Object key;
    int frames = 0;
    float total = 0;
    loop().scheduler().scheduleUpdate(&key, 0, false, [&](float dt) {
        total += dt;
        if (++frames == 4) loop().end();
    });
    loop().run();
    EXPECT_EQ(loop().frameCount(), 4u);
    EXPECT_GT(total, 0.005f);  // three full intervals at least, measured
    EXPECT_LE(total, 4 * Loop::kMaxRealStep);
    loop().scheduler().unscheduleAllForTarget(&key);
}

TEST_F(LoopTest, BadFrameIntervalIsRefused) {
    lune::test::LogCapture log;
    // A value other than the default 1/60 shows that the refused call keeps the current interval
    // and does not fall back to the default.
    loop().setFrameInterval(1.0f / 30);
    loop().setFrameInterval(0);
    EXPECT_FLOAT_EQ(loop().frameInterval(), 1.0f / 30);
    EXPECT_TRUE(log.hasLine("Assert failed: frame interval must be positive"));
}

// The frame itself still counts; only its time is taken as 0, so the action does not move
// backwards.
TEST_F(LoopTest, NegativeStepCountsAsNoTime) {
    run(act::moveBy(1, {10, 0}));
    loop().step(-5);
    EXPECT_EQ(loop().frameCount(), 1u);
    EXPECT_EQ(loop().elapsed(), 0);
    EXPECT_EQ(target->pos, Point(0, 0));
}

struct App : Application {
    bool onLaunchFinished() override { return true; }
    void onEnteredBackground() override {}
    void onWillEnterForeground() override {}
};

// The scopes fix the order of destruction. The second object must neither take over the
// registration nor clear it when it is destroyed, and only the end of the first makes the instance
// null again.
TEST(ApplicationTest, RegistersTheOneInstance) {
    lune::test::LogCapture log;
    EXPECT_EQ(Application::instance(), nullptr);
    {
        App first;
        EXPECT_EQ(Application::instance(), &first);
        {
            App second;
            EXPECT_EQ(Application::instance(), &first);
            EXPECT_TRUE(log.hasLine("Assert failed: an application object already exists"));
        }
        EXPECT_EQ(Application::instance(), &first);
    }
    EXPECT_EQ(Application::instance(), nullptr);
}

}  // namespace
