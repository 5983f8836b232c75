/*
 * Checks the values that actions and their curves produce: easing functions, spline and Bezier
 * paths, jumps, and changes of scale, angle, colour, opacity and visibility. The pure functions
 * are called directly, while the actions run on the fixture's target through `run` and are stepped
 * with `manager.update`, so that each expected value follows from the time elapsed. Many cases put
 * an action and its reverse in one sequence, where the first half sets the state that the second
 * must undo. End points are mostly compared exactly and points on the way with a tolerance.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <vector>

#include "tests/engine/loop/TestTarget.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/loop/ActionManager.h"
#include "engine/loop/Actions.h"
#include "engine/loop/Ease.h"

using namespace lune;
using lune::test::TestTarget;

namespace {

class ActionsTest : public lune::test::ActionFixture {};

// ---- eases ----

struct EaseCase {
    EaseKind kind;
    float at;
    float expected;
};

// GoogleTest finds this by argument lookup and uses it to show the parameter when a case fails, so
// it has to stay in the same namespace as the struct.
void PrintTo(const EaseCase& c, std::ostream* os) {
    *os << "{" << " kind=" << static_cast<int>(c.kind)
        << " at=" << c.at
        << " expected=" << c.expected << " }";
}

class EaseTableTest : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseTableTest, ValueAtTimeAndExactEnds) {
    const EaseCase& c = GetParam();
    // The ends are compared exactly, without a tolerance, because an eased action must start and
    // land on its precise values.
    EXPECT_EQ(easeValue(c.kind, 0.0f), 0.0f);
    EXPECT_EQ(easeValue(c.kind, 1.0f), 1.0f);
    EXPECT_NEAR(easeValue(c.kind, c.at), c.expected, 1e-5);
}

// The values can be checked by hand: ExponentialIn at 0.5 is 2^-5 = 0.03125, and its Out form is 1
// - 0.03125 = 0.96875. An InOut curve at 0.25 is half of the In curve at 0.5, as in 0.234375 / 2 =
// 0.1171875 for Bounce. Back is the exception: its InOut form swings further, to -0.0997 instead
// of -0.0438.
INSTANTIATE_TEST_SUITE_P(
    Curves, EaseTableTest,
    ::testing::Values(EaseCase{EaseKind::ExponentialIn, 0.5f, 0.03125f}, EaseCase{EaseKind::ExponentialOut, 0.5f, 0.96875f},
                      EaseCase{EaseKind::ExponentialInOut, 0.5f, 0.5f}, EaseCase{EaseKind::ExponentialInOut, 0.25f, 0.015625f},
                      EaseCase{EaseKind::SineIn, 0.5f, 0.29289322f}, EaseCase{EaseKind::SineOut, 0.5f, 0.70710678f},
                      EaseCase{EaseKind::SineInOut, 0.5f, 0.5f}, EaseCase{EaseKind::SineInOut, 0.25f, 0.14644661f},
                      EaseCase{EaseKind::ElasticIn, 0.5f, -0.015625f}, EaseCase{EaseKind::ElasticOut, 0.5f, 1.015625f},
                      EaseCase{EaseKind::ElasticInOut, 0.5f, 0.5f}, EaseCase{EaseKind::ElasticInOut, 0.25f, -0.0078125f},
                      EaseCase{EaseKind::BackIn, 0.5f, -0.0876975f}, EaseCase{EaseKind::BackOut, 0.5f, 1.0876975f},
                      EaseCase{EaseKind::BackInOut, 0.5f, 0.5f}, EaseCase{EaseKind::BackInOut, 0.25f, -0.09968184f},
                      EaseCase{EaseKind::BounceIn, 0.5f, 0.234375f}, EaseCase{EaseKind::BounceOut, 0.5f, 0.765625f},
                      EaseCase{EaseKind::BounceInOut, 0.5f, 0.5f}, EaseCase{EaseKind::BounceInOut, 0.25f, 0.1171875f}));

TEST(EaseTest, ElasticPeriodChangesTheCurve) {
    EXPECT_NEAR(easeValue(EaseKind::ElasticOut, 0.5f, 0.45f), 0.97606111f, 1e-5);
    // Zero gives the same 1.015625 as the table's call without a period.
    EXPECT_NEAR(easeValue(EaseKind::ElasticOut, 0.5f, 0.0f), 1.015625f, 1e-5);  // no period: the default
}

TEST(EaseTest, OutIsInPlayedBackwards) {
    for (EaseKind in : {EaseKind::ExponentialIn, EaseKind::SineIn, EaseKind::ElasticIn, EaseKind::BackIn, EaseKind::BounceIn}) {
        const EaseKind out = reversedEase(in);
        EXPECT_EQ(reversedEase(out), in);
        // An Out curve is the In curve turned around in both time and value. For the exponential
        // pair at 0.5 that is 1 - 0.03125 = 0.96875. An InOut curve is its own reverse, as the
        // last check shows.
        for (float t : {0.1f, 0.3f, 0.7f}) EXPECT_NEAR(easeValue(out, t), 1 - easeValue(in, 1 - t), 1e-5);
    }
    EXPECT_EQ(reversedEase(EaseKind::BackInOut), EaseKind::BackInOut);
}

TEST_F(ActionsTest, EaseDrivesTheInnerActionAndReversesIt) {
    target->pos = {0, 0};
    EaseCurve* e = act::sineIn(act::moveBy(1, {100, 0}));
    EaseCurve* r = e->reverse();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind(), EaseKind::SineOut);
    run(act::sequence({e, r}));
    manager.update(0.5f);
    EXPECT_NEAR(target->pos.x, 29.289322f, 1e-3);
    manager.update(0.5f);
    EXPECT_EQ(target->pos.x, 100);
    manager.update(0.5f);
    // The reverse runs the inner move by -100 under SineOut, which is at 0.7071 half way. That
    // gives 29.29, the same place as half way on the way out.
    EXPECT_NEAR(target->pos.x, 100 - 70.710678f, 1e-3);
    manager.update(0.5f);
    EXPECT_NEAR(target->pos.x, 0, 1e-4);
}

TEST_F(ActionsTest, BackEaseOvershootsTheInnerMove) {
    run(act::backOut(act::moveTo(1, {100, 0})));
    manager.update(0.5f);
    // BackOut is at 1.0876975 half way, so the inner move has to accept progress above 1 and go
    // past its end point before it settles on it.
    EXPECT_NEAR(target->pos.x, 108.76975f, 1e-3);
    manager.update(0.5f);
    EXPECT_EQ(target->pos.x, 100);
}

// ---- paths ----

TEST(SplineTest, EndsAndKnotsAreExact) {
    const std::vector<Point> pts{{0, 0}, {100, 50}, {200, 0}, {300, 80}};
    for (float tension : {0.0f, 0.5f, 1.0f}) {
        EXPECT_EQ(cardinalSplinePoint(pts, tension, 0), pts[0]);
        EXPECT_EQ(cardinalSplinePoint(pts, tension, 1), pts[3]);
        // Four points make three segments of equal time, so the inner knots lie at thirds. A third
        // is not exact in a float, hence the tolerance here and not at the ends.
        EXPECT_TRUE(cardinalSplinePoint(pts, tension, 1.0f / 3).nearlyEquals(pts[1], 1e-3f));
        EXPECT_TRUE(cardinalSplinePoint(pts, tension, 2.0f / 3).nearlyEquals(pts[2], 1e-3f));
    }
}

TEST(SplineTest, TensionShapesTheCurve) {
    // On a straight, evenly spaced path the textbook Catmull-Rom (tension 0) keeps an even pace;
    // tension 1 stops at every point, so at a quarter of a segment it is behind.
    const std::vector<Point> pts{{0, 0}, {100, 0}, {200, 0}, {300, 0}};
    EXPECT_NEAR(cardinalSplinePoint(pts, 0.0f, 0.5f).x, 150, 1e-3);
    // One third plus one twelfth is a quarter of the way through the middle segment, from 100 to
    // 200. An even pace gives 125. With tension 1 the tangents are zero and the blend is 3/16 -
    // 2/64 = 0.15625, which gives 115.625.
    EXPECT_NEAR(cardinalSplinePoint(pts, 0.0f, 1.0f / 3 + 1.0f / 12).x, 125, 1e-2);
    EXPECT_NEAR(cardinalSplinePoint(pts, 1.0f, 1.0f / 3 + 1.0f / 12).x, 115.625f, 1e-2);
    // A bend: a looser curve swings further out between the knots.
    const std::vector<Point> bend{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    // Half way lies in the segment from (100, 0) to (100, 100). With tension 1 the curve stays on
    // x = 100. With tension 0 the tangents at its ends have x parts of 50 and -50, which push the
    // middle out by 100 / 8 to 112.5.
    const float loose = cardinalSplinePoint(bend, 0.0f, 0.5f).x;
    const float tight = cardinalSplinePoint(bend, 1.0f, 0.5f).x;
    EXPECT_NEAR(tight, 100, 1e-3);
    EXPECT_GT(loose, 110);
}

TEST_F(ActionsTest, SplineToAndByEndOnTheirLastPoint) {
    target->pos = {10, 10};
    // The first path uses absolute points and ends on (90, 20). The second is relative to where it
    // starts, so it adds (10, -30) and ends on (100, -10).
    run(act::sequence({act::splineTo(1, {{10, 10}, {50, 80}, {90, 20}}, 0),
                       act::catmullRomBy(1, {{0, 0}, {5, 5}, {10, -30}})}));
    manager.update(0.5f);
    EXPECT_TRUE(target->pos.nearlyEquals({50, 80}, 1e-3f));
    manager.update(0.5f);
    EXPECT_EQ(target->pos, Point(90, 20));
    manager.update(1.0f);
    EXPECT_EQ(target->pos, Point(100, -10));
}

TEST_F(ActionsTest, SplineByReverseRetracesThePath) {
    target->pos = {0, 0};
    SplineBy* s = act::splineBy(1, {{0, 0}, {30, 40}, {60, 0}}, 0.5f);
    run(act::sequence({s, s->reverse()}));
    // Half a second into the reverse is the middle knot again, which the way back must also pass
    // through.
    manager.update(1.5f);
    EXPECT_TRUE(target->pos.nearlyEquals({30, 40}, 1e-3f));
    manager.update(0.5f);
    EXPECT_TRUE(target->pos.nearlyEquals({0, 0}, 1e-3f));
}

TEST_F(ActionsTest, BezierToEndsOnItsEndAndByIsRelative) {
    target->pos = {0, 0};
    const BezierPath path{{0, 100}, {100, 100}, {100, 0}};
    run(act::sequence({act::bezierTo(1, path), act::bezierBy(1, path)}));
    manager.update(0.5f);
    // The weights at the middle are 1, 3, 3, 1 over 8: x = (300 + 100) / 8 = 50 and y = (300 +
    // 300) / 8 = 75. The relative form repeats the same shape from (100, 0), hence 150 and 200
    // below.
    EXPECT_TRUE(target->pos.nearlyEquals({50, 75}));  // the curve's midpoint
    manager.update(0.5f);
    EXPECT_EQ(target->pos, Point(100, 0));
    manager.update(0.5f);
    EXPECT_TRUE(target->pos.nearlyEquals({150, 75}));
    manager.update(0.5f);
    EXPECT_EQ(target->pos, Point(200, 0));
}

TEST_F(ActionsTest, BezierByReverseComesBackAlongTheSameCurve) {
    target->pos = {0, 0};
    BezierBy* b = act::bezierBy(1, {{0, 100}, {100, 100}, {100, 0}});
    run(act::sequence({b, b->reverse()}));
    manager.update(1.25f);
    const Point back = target->pos;
    // A quarter of the way back must match three quarters of the way out, which also proves that
    // the control points were swapped and not just the ends.
    EXPECT_TRUE(back.nearlyEquals(bezierPoint({0, 0}, {0, 100}, {100, 100}, {100, 0}, 0.75f), 1e-3f));
    manager.update(0.75f);
    EXPECT_TRUE(target->pos.nearlyEquals({0, 0}));
}

struct JumpCase {
    int jumps;
    float at;
    Point expected;
};

void PrintTo(const JumpCase& c, std::ostream* os) {
    *os << "{" << " jumps=" << c.jumps
        << " at=" << c.at
        << " expected=(" << c.expected.x << "," << c.expected.y << ")" << " }";
}

// ActionsTest already brings in the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring that base in a second time.
class JumpTest : public ActionsTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(JumpTest, HopsAboveTheStraightPath) {
    const JumpCase& c = GetParam();
    target->pos = {0, 0};
    run(act::jumpBy(1, {100, 20}, 40, c.jumps));
    manager.update(c.at);
    EXPECT_TRUE(target->pos.nearlyEquals(c.expected, 1e-3f)) << target->pos.x << "," << target->pos.y;
    // Runs past the end on purpose: the surplus time must not carry the target beyond its landing
    // point.
    manager.update(1);
    EXPECT_EQ(target->pos, Point(100, 20));
}

// Each expected point is the straight path plus the height of the hop. With two jumps, 0.25 is the
// middle of the first hop: (25, 5) on the line plus the full 40.
INSTANTIATE_TEST_SUITE_P(Hops, JumpTest,
                         ::testing::Values(JumpCase{1, 0.5f, {50, 10 + 40}},     // top of the only hop
                                           JumpCase{2, 0.25f, {25, 5 + 40}},     // top of the first of two
                                           JumpCase{2, 0.5f, {50, 10}},          // landing between two hops
                                           JumpCase{0, 0.5f, {50, 10}}));        // no hops: a plain move

TEST_F(ActionsTest, JumpToEndsOnItsPoint) {
    target->pos = {10, 10};
    run(act::jumpTo(0.5f, {-30, 10}, 15, 3));
    manager.update(0.5f);
    EXPECT_EQ(target->pos, Point(-30, 10));
    // The end is an absolute point and the start is known only once the action runs, so there is
    // no reverse and callers must expect null.
    EXPECT_EQ(act::jumpTo(1, {0, 0}, 1, 1)->reverse(), nullptr);
}

TEST_F(ActionsTest, JumpByReverseHopsBack) {
    target->pos = {5, 5};
    JumpBy* j = act::jumpBy(1, {40, -10}, 20, 2);
    run(act::sequence({j, j->reverse()}));
    manager.update(1.25f);
    // The way out ends on (45, -5). A quarter of the way back is (35, -2.5) on the line, and the
    // first of two hops is then at its full 20.
    EXPECT_TRUE(target->pos.nearlyEquals({35, -2.5f + 20}, 1e-3f));  // top of the first hop back
    manager.update(0.75f);
    EXPECT_EQ(target->pos, Point(5, 5));
}

// ---- properties ----

TEST_F(ActionsTest, ByActionsAndTheirReversesComeBackToTheStart) {
    target->pos = {5, 5};
    target->sx = 2;
    target->sy = 1;
    target->rot = 30;
    target->col = {100, 100, 100};
    std::vector<FiniteTimeAction*> forward{act::moveBy(1, {10, -4}), act::scaleBy(1, 2, 4), act::rotateBy(1, 250),
                                           act::tintBy(1, 50, -60, 200)};
    // The four sequences run side by side on one target. They do not disturb each other because
    // each pair changes a different property.
    for (FiniteTimeAction* a : forward) run(act::sequence({a, a->reverse()}));
    manager.update(1);
    EXPECT_TRUE(target->pos.nearlyEquals({15, 1}));
    EXPECT_FLOAT_EQ(target->sx, 4);
    EXPECT_FLOAT_EQ(target->sy, 4);
    EXPECT_FLOAT_EQ(target->rot, 280);
    // Blue would be 100 + 200 = 300 and is held at 255. The reverse then takes 200 from 255, which
    // leaves 55 and not the original 100.
    EXPECT_EQ(target->col, Rgb(150, 40, 255));
    manager.update(1);
    EXPECT_TRUE(target->pos.nearlyEquals({5, 5}));
    EXPECT_FLOAT_EQ(target->sx, 2);
    EXPECT_FLOAT_EQ(target->sy, 1);
    EXPECT_FLOAT_EQ(target->rot, 30);
    EXPECT_EQ(target->col, Rgb(100, 100, 55));  // the clamped blue does not come back
}

TEST_F(ActionsTest, ToActionsHalfWayAndAtTheEnd) {
    target->pos = {0, 0};
    target->alpha = 0;
    target->col = {0, 0, 0};
    run(act::moveTo(1, {40, 20}));
    run(act::scaleTo(1, 3));
    run(act::fadeTo(1, 200));
    run(act::tintTo(1, {255, 100, 10}));
    manager.update(0.5f);
    EXPECT_TRUE(target->pos.nearlyEquals({20, 10}));
    EXPECT_FLOAT_EQ(target->sx, 2);
    EXPECT_EQ(target->alpha, 100);
    // Red is half of 255, or 127.5, and must be rounded to 128 rather than cut to 127.
    EXPECT_EQ(target->col, Rgb(128, 50, 5));
    manager.update(0.5f);
    EXPECT_EQ(target->pos, Point(40, 20));
    EXPECT_FLOAT_EQ(target->sy, 3);
    EXPECT_EQ(target->alpha, 200);
    EXPECT_EQ(target->col, Rgb(255, 100, 10));
}

struct RotateCase {
    // `half` and `end` are the angles expected after half the time and after all of it; they are
    // not brought back into one turn.
    float from, to, half, end;
};

void PrintTo(const RotateCase& c, std::ostream* os) {
    *os << "{" << " from=" << c.from
        << " to=" << c.to
        << " half=" << c.half
        << " end=" << c.end << " }";
}

class RotateToTest : public ActionsTest, public ::testing::WithParamInterface<RotateCase> {};

TEST_P(RotateToTest, TurnsTheShorterWay) {
    const RotateCase& c = GetParam();
    target->rot = c.from;
    run(act::rotateTo(1, c.to));
    manager.update(0.5f);
    EXPECT_NEAR(target->rot, c.half, 1e-3);
    manager.update(0.5f);
    EXPECT_NEAR(target->rot, c.end, 1e-3);
}

// The turn is the smallest difference between the angles, added to the starting angle. From 350 to
// 10 it is +20, so the angle passes 360 and ends on 370. From 720 to 90 it is +90, which ends on
// 810, the same direction as 90.
INSTANTIATE_TEST_SUITE_P(Angles, RotateToTest,
                         ::testing::Values(RotateCase{0, 90, 45, 90}, RotateCase{350, 10, 360, 370},
                                           RotateCase{10, 350, 0, -10}, RotateCase{0, -270, 45, 90},
                                           RotateCase{720, 90, 765, 810}));

TEST_F(ActionsTest, FadeInAndOutReverseEachOther) {
    target->alpha = 0;
    FadeIn* in = act::fadeIn(1);
    FiniteTimeAction* out = in->reverse();
    // The reverse has to be the matching fade type itself, so that reversing it again gives a fade
    // in.
    ASSERT_NE(dynamic_cast<FadeOut*>(out), nullptr);
    EXPECT_NE(dynamic_cast<FadeIn*>(out->reverse()), nullptr);
    run(act::sequence({in, out}));
    manager.update(1);
    EXPECT_EQ(target->alpha, 255);
    manager.update(0.5f);
    EXPECT_EQ(target->alpha, 128);
    manager.update(0.5f);
    EXPECT_EQ(target->alpha, 0);
}

TEST_F(ActionsTest, ShowHideAndTheirReverses) {
    // The callback looks at the state between the two steps; the final check alone would also pass
    // if nothing had ever been hidden. Instant actions need no time, so an update of zero runs the
    // whole sequence.
    run(act::sequence({act::hide(), act::call([this] { EXPECT_FALSE(target->visible); }), act::hide()->reverse()}));
    manager.update(0);
    EXPECT_TRUE(target->visible);
    run(act::show()->reverse());
    manager.update(0);
    EXPECT_FALSE(target->visible);
}

TEST_F(ActionsTest, CallFormsGetTheTargetAndTheRetainedObject) {
    // Hides the fixture's counter of the same name, so this one counts the payload alone.
    int destroyed = 0;
    auto* payload = new TestTarget(&destroyed);
    ActionTarget* seenTarget = nullptr;
    Object* seenObject = nullptr;
    run(act::sequence({act::wait(0.5f), act::callWithObject(
                                            [&](ActionTarget* t, Object* o) {
                                                seenTarget = t;
                                                seenObject = o;
                                            },
                                            payload)}));
    payload->release();  // the action holds it now
    // Clears the references left in the pool, so the payload now lives only through the action,
    // which the manager keeps until it finishes.
    AutoreleasePool::current().drain();
    EXPECT_EQ(destroyed, 0);
    manager.update(0.5f);
    EXPECT_EQ(seenTarget, target);
    EXPECT_EQ(seenObject, payload);
    // The finished action may still have references waiting in the pool, so the payload's end is
    // checked only after the drain.
    AutoreleasePool::current().drain();
    EXPECT_EQ(destroyed, 1);  // released with the finished action
}

TEST_F(ActionsTest, RemoveSelfAsksTheTargetToLeaveItsParent) {
    run(act::removeSelf(false));
    manager.update(0);
    EXPECT_EQ(target->removals, 1);
    // The false given to removeSelf has to reach the target unchanged.
    EXPECT_FALSE(target->lastCleanup);
}

TEST_F(ActionsTest, WaitCloneAndReverseKeepTheDuration) {
    Wait* w = act::wait(0.75f);
    w->setTag(9);
    EXPECT_FLOAT_EQ(w->clone()->duration(), 0.75f);
    // A clone keeps the duration but starts without a tag, so a copy is not found under the
    // original's tag.
    EXPECT_EQ(w->clone()->tag(), Action::kInvalidTag);
    EXPECT_FLOAT_EQ(w->reverse()->duration(), 0.75f);
}

TEST_F(ActionsTest, NegativeDurationCountsAsInstant) {
    run(act::moveBy(-1, {10, 0}));
    // An update of zero is enough to reach the end, so the negative length neither delays the move
    // nor turns it around.
    manager.update(0);
    EXPECT_EQ(target->pos, Point(10, 0));
}

}  // namespace
