// The engine's actions, and the act:: factory functions that make them (autoreleased).
//
//   node->runAction(act::sequence({act::wait(1), act::moveBy(0.3f, {0, 40}), act::removeSelf()}));
//
// Composites (sequence, spawn, repeat) hand exact boundaries: a child that ends inside a step gets
// its final update(1) and is stopped before the next child starts, within the same step.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/loop/Action.h"
#include "engine/loop/Ease.h"

namespace lune {

// ---- composites ---------------------------------------------------------------------------

// Does nothing for its duration.
class Wait : public IntervalAction {
public:
    explicit Wait(float duration) : IntervalAction(duration) {}
    Wait* clone() const override;
    Wait* reverse() const override;
};

// Runs its children one after the other.
class Sequence : public IntervalAction {
public:
    // Null entries are refused (logged) and left out.
    explicit Sequence(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;

    void startWithTarget(ActionTarget* target) override;
    void stop() override;
    void update(float t) override;
    Sequence* clone() const override;
    // Null when a child has no reverse.
    Sequence* reverse() const override;

    std::size_t size() const { return children_.size(); }
    FiniteTimeAction* actionAt(std::size_t i) const { return children_[i].action; }

private:
    enum State : uint8_t { Idle, Running, Done };
    struct Child {
        FiniteTimeAction* action;
        double start, end;  // seconds from the sequence's start
        bool instant;
        uint8_t state;
    };
    std::vector<Child> children_;  // durations are read when the sequence is made
    std::size_t cursor_ = 0;       // first child not yet done
};

// Runs its children side by side; lasts as long as the longest.
class Spawn : public IntervalAction {
public:
    explicit Spawn(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;

    void startWithTarget(ActionTarget* target) override;
    void stop() override;
    void update(float t) override;
    Spawn* clone() const override;
    Spawn* reverse() const override;

    std::size_t size() const { return children_.size(); }
    FiniteTimeAction* actionAt(std::size_t i) const { return children_[i].action; }

private:
    enum Kind : uint8_t { Longest, Shorter, Instant };
    struct Child {
        FiniteTimeAction* action;
        float duration;
        Kind kind;
        bool done;
    };
    std::vector<Child> children_;  // durations are read when the spawn is made
};

// Runs the inner action `times` times in a row (0 times: does nothing).
class Repeat : public IntervalAction {
public:
    Repeat(FiniteTimeAction* inner, unsigned times);
    ~Repeat() override;

    void startWithTarget(ActionTarget* target) override;
    void stop() override;
    void update(float t) override;
    Repeat* clone() const override;
    Repeat* reverse() const override;

    FiniteTimeAction* inner() const { return inner_; }
    unsigned times() const { return times_; }
    unsigned completed() const { return completed_; }

private:
    FiniteTimeAction* inner_;
    unsigned times_;
    unsigned completed_ = 0;
    bool innerRunning_ = false;
};

// Runs the inner action again and again; never done. A long step runs as many loops as it spans.
class RepeatForever : public Action {
public:
    explicit RepeatForever(FiniteTimeAction* inner);
    ~RepeatForever() override;

    void startWithTarget(ActionTarget* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;

    FiniteTimeAction* inner() const { return inner_; }
    uint64_t loops() const { return loops_; }

private:
    FiniteTimeAction* inner_;
    double local_ = 0;  // time into the current loop
    uint64_t loops_ = 0;
    bool innerRunning_ = false;
};

// ---- property actions ---------------------------------------------------------------------

class MoveBy : public IntervalAction {
public:
    MoveBy(float duration, Point delta) : IntervalAction(duration), delta_(delta) {}
    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    MoveBy* clone() const override;
    MoveBy* reverse() const override;

private:
    Point delta_, start_, end_;
};

class MoveTo : public IntervalAction {
public:
    MoveTo(float duration, Point end) : IntervalAction(duration), end_(end) {}
    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    MoveTo* clone() const override;

private:
    Point end_, start_;
};

class ScaleBy : public IntervalAction {
public:
    ScaleBy(float duration, float sx, float sy) : IntervalAction(duration), fx_(sx), fy_(sy) {}
    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    ScaleBy* clone() const override;
    // Null for a zero factor.
    ScaleBy* reverse() const override;

private:
    float fx_, fy_, sx0_ = 1, sy0_ = 1, sx1_ = 1, sy1_ = 1;
};

class ScaleTo : public IntervalAction {
public:
    ScaleTo(float duration, float sx, float sy) : IntervalAction(duration), sx1_(sx), sy1_(sy) {}
    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;

private:
    float sx1_, sy1_, sx0_ = 1, sy0_ = 1;
};

// Degrees, clockwise like the target's rotation.
class RotateBy : public IntervalAction {
public:
    RotateBy(float duration, float degrees) : IntervalAction(duration), delta_(degrees) {}
    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;

private:
    float delta_, start_ = 0;
};

// Turns the shorter way round to the given angle.
class RotateTo : public IntervalAction {
public:
    RotateTo(float duration, float degrees) : IntervalAction(duration), to_(degrees) {}
    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    RotateTo* clone() const override;

private:
    float to_, start_ = 0, diff_ = 0;
};

class FadeTo : public IntervalAction {
public:
    FadeTo(float duration, uint8_t opacity) : IntervalAction(duration), to_(opacity) {}
    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    FadeTo* clone() const override;

protected:
    uint8_t to_;
    uint8_t from_ = 255;
};

class FadeIn : public FadeTo {
public:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
    FadeIn* clone() const override;
    FadeTo* reverse() const override;  // a fade out
};

class FadeOut : public FadeTo {
public:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
    FadeOut* clone() const override;
    FadeTo* reverse() const override;  // a fade in
};

class TintTo : public IntervalAction {
public:
    TintTo(float duration, Rgb to) : IntervalAction(duration), to_(to) {}
    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    TintTo* clone() const override;

private:
    Rgb to_, from_;
};

// Adds a signed amount to each channel (the result is kept within 0..255).
class TintBy : public IntervalAction {
public:
    TintBy(float duration, int16_t dr, int16_t dg, int16_t db)
        : IntervalAction(duration), dr_(dr), dg_(dg), db_(db) {}
    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    TintBy* clone() const override;
    TintBy* reverse() const override;

private:
    int16_t dr_, dg_, db_;
    Rgb from_;
};

// Hops `jumps` times while moving by delta; each hop rises `height` above the straight path.
class JumpBy : public IntervalAction {
public:
    JumpBy(float duration, Point delta, float height, int jumps);
    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    JumpBy* clone() const override;
    JumpBy* reverse() const override;

protected:
    Point delta_;
    float height_;
    int jumps_;
    Point start_, end_;
};

class JumpTo : public JumpBy {
public:
    JumpTo(float duration, Point end, float height, int jumps) : JumpBy(duration, end, height, jumps), to_(end) {}
    void startWithTarget(ActionTarget* target) override;
    JumpTo* clone() const override;
    JumpBy* reverse() const override { return nullptr; }

private:
    Point to_;
};

// A cubic Bézier path: start, two control points, end.
struct BezierPath {
    Point control1, control2, end;
};

Point bezierPoint(Point p0, Point p1, Point p2, Point p3, float t);

// The path's points are relative to the start position.
class BezierBy : public IntervalAction {
public:
    BezierBy(float duration, const BezierPath& path) : IntervalAction(duration), path_(path) {}
    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    BezierBy* clone() const override;
    BezierBy* reverse() const override;

protected:
    BezierPath path_;
    Point p0_, p1_, p2_, p3_;  // absolute, fixed at start
};

// The path's points are absolute.
class BezierTo : public BezierBy {
public:
    BezierTo(float duration, const BezierPath& path) : BezierBy(duration, path) {}
    void startWithTarget(ActionTarget* target) override;
    BezierTo* clone() const override;
    BezierBy* reverse() const override { return nullptr; }
};

// Point of the cardinal spline through `points` at t in [0, 1] (segments take equal time).
// The tangent at each point is (1 - tension) / 2 × (next − previous): tension 0 gives the
// textbook Catmull-Rom curve, tension 1 straight segments. Ends are exact at t = 0 and t = 1.
Point cardinalSplinePoint(const std::vector<Point>& points, float tension, float t);

// Follows a cardinal spline through absolute points.
class SplineTo : public IntervalAction {
public:
    SplineTo(float duration, std::vector<Point> points, float tension);
    void update(float t) override;
    SplineTo* clone() const override;
    const std::vector<Point>& points() const { return points_; }
    float tension() const { return tension_; }

protected:
    std::vector<Point> points_;
    float tension_;
};

// Follows a cardinal spline through points relative to the start position.
class SplineBy : public SplineTo {
public:
    SplineBy(float duration, std::vector<Point> offsets, float tension);
    void startWithTarget(ActionTarget* target) override;
    SplineBy* clone() const override;
    // Retraces the path from its end back to its start.
    SplineBy* reverse() const override;

private:
    std::vector<Point> offsets_;
};

// ---- eases --------------------------------------------------------------------------------

// Runs an inner action with a changed time curve; subclasses give the curve.
class EaseAction : public IntervalAction {
public:
    explicit EaseAction(FiniteTimeAction* inner);
    ~EaseAction() override;

    void startWithTarget(ActionTarget* target) override;
    void stop() override;
    void update(float t) override;
    virtual float ease(float t) const = 0;

    EaseAction* clone() const override = 0;
    EaseAction* reverse() const override { return nullptr; }
    FiniteTimeAction* inner() const { return inner_; }

protected:
    FiniteTimeAction* inner_;
};

class EaseCurve : public EaseAction {
public:
    EaseCurve(FiniteTimeAction* inner, EaseKind kind, float period = kDefaultElasticPeriod)
        : EaseAction(inner), kind_(kind), period_(period) {}
    float ease(float t) const override { return easeValue(kind_, t, period_); }
    EaseCurve* clone() const override;
    // The reversed curve over the reversed inner action.
    EaseCurve* reverse() const override;
    EaseKind kind() const { return kind_; }
    float period() const { return period_; }

private:
    EaseKind kind_;
    float period_;
};

// ---- instant actions ----------------------------------------------------------------------

class Show : public InstantAction {
public:
    void update(float t) override;
    Show* clone() const override;
    InstantAction* reverse() const override;  // hide
};

class Hide : public InstantAction {
public:
    void update(float t) override;
    Hide* clone() const override;
    InstantAction* reverse() const override;  // show
};

class Place : public InstantAction {
public:
    explicit Place(Point p) : p_(p) {}
    void update(float t) override;
    Place* clone() const override;

private:
    Point p_;
};

// Takes the target out of its parent; with cleanup its actions and timers stop too, so nothing
// after it in a sequence runs.
class RemoveSelf : public InstantAction {
public:
    explicit RemoveSelf(bool cleanup = true) : cleanup_(cleanup) {}
    void update(float t) override;
    RemoveSelf* clone() const override;

private:
    bool cleanup_;
};

// Calls a function: with no argument, with the target, or with the target and an object that the
// action retains for its life.
class CallAction : public InstantAction {
public:
    using Plain = std::function<void()>;
    using WithTarget = std::function<void(ActionTarget*)>;
    using WithObject = std::function<void(ActionTarget*, Object*)>;

    explicit CallAction(Plain fn);
    explicit CallAction(WithTarget fn);
    CallAction(WithObject fn, Object* object);
    ~CallAction() override;

    void update(float t) override;
    CallAction* clone() const override;
    // An instant call plays the same backwards.
    CallAction* reverse() const override { return clone(); }
    Object* object() const { return object_; }

private:
    Plain plain_;
    WithTarget withTarget_;
    WithObject withObject_;
    Object* object_ = nullptr;
};

// ---- factories (autoreleased) -------------------------------------------------------------

namespace act {

Wait* wait(float seconds);
Sequence* sequence(std::initializer_list<FiniteTimeAction*> actions);
Sequence* sequence(const std::vector<FiniteTimeAction*>& actions);
Spawn* spawn(std::initializer_list<FiniteTimeAction*> actions);
Spawn* spawn(const std::vector<FiniteTimeAction*>& actions);
Repeat* repeat(FiniteTimeAction* action, unsigned times);
RepeatForever* forever(FiniteTimeAction* action);

MoveTo* moveTo(float duration, Point p);
MoveBy* moveBy(float duration, Point delta);
ScaleTo* scaleTo(float duration, float s);
ScaleTo* scaleTo(float duration, float sx, float sy);
ScaleBy* scaleBy(float duration, float s);
ScaleBy* scaleBy(float duration, float sx, float sy);
RotateTo* rotateTo(float duration, float degrees);
RotateBy* rotateBy(float duration, float degrees);
FadeIn* fadeIn(float duration);
FadeOut* fadeOut(float duration);
FadeTo* fadeTo(float duration, uint8_t opacity);
TintTo* tintTo(float duration, Rgb color);
TintBy* tintBy(float duration, int16_t dr, int16_t dg, int16_t db);
JumpTo* jumpTo(float duration, Point p, float height, int jumps);
JumpBy* jumpBy(float duration, Point delta, float height, int jumps);
BezierTo* bezierTo(float duration, const BezierPath& path);
BezierBy* bezierBy(float duration, const BezierPath& path);
SplineTo* splineTo(float duration, std::vector<Point> points, float tension);
SplineBy* splineBy(float duration, std::vector<Point> offsets, float tension);
// Cardinal splines with tension 0.5.
SplineTo* catmullRomTo(float duration, std::vector<Point> points);
SplineBy* catmullRomBy(float duration, std::vector<Point> offsets);

EaseCurve* ease(FiniteTimeAction* action, EaseKind kind, float period = kDefaultElasticPeriod);
EaseCurve* expoIn(FiniteTimeAction* action);
EaseCurve* expoOut(FiniteTimeAction* action);
EaseCurve* expoInOut(FiniteTimeAction* action);
EaseCurve* sineIn(FiniteTimeAction* action);
EaseCurve* sineOut(FiniteTimeAction* action);
EaseCurve* sineInOut(FiniteTimeAction* action);
EaseCurve* elasticIn(FiniteTimeAction* action, float period = kDefaultElasticPeriod);
EaseCurve* elasticOut(FiniteTimeAction* action, float period = kDefaultElasticPeriod);
EaseCurve* elasticInOut(FiniteTimeAction* action, float period = kDefaultElasticPeriod);
EaseCurve* backIn(FiniteTimeAction* action);
EaseCurve* backOut(FiniteTimeAction* action);
EaseCurve* backInOut(FiniteTimeAction* action);
EaseCurve* bounceIn(FiniteTimeAction* action);
EaseCurve* bounceOut(FiniteTimeAction* action);
EaseCurve* bounceInOut(FiniteTimeAction* action);

CallAction* call(CallAction::Plain fn);
CallAction* callWithTarget(CallAction::WithTarget fn);
CallAction* callWithObject(CallAction::WithObject fn, Object* object);
Show* show();
Hide* hide();
Place* place(Point p);
RemoveSelf* removeSelf(bool cleanup = true);

}  // namespace act

}  // namespace lune
