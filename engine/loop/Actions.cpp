/*
 * Moves, scales, rotates, fades, tints and otherwise changes a target over time, and combines such
 * actions in order, in parallel, repeated or eased. A leaf action reads what it needs from the
 * target in startWithTarget(), then writes absolute values in update(t), where t is a fraction of
 * its duration that an ease may push outside 0 to 1. Containers retain their children and drive
 * them through the same start, update, stop cycle. Since a callback may stop the whole tree,
 * containers treat a null target_ after a child call as the signal to return at once. The
 * functions in act build the actions autoreleased.
 */
#include "engine/loop/Actions.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Log.h"
#include "engine/loop/Timing.h"

namespace lune {

namespace {

// Returns b itself at t == 1, because a + (b - a) can miss b by a rounding error and the animation
// would then end slightly off.
float lerp(float a, float b, float t) { return t == 1.0f ? b : a + (b - a) * t; }

Point lerp(Point a, Point b, float t) { return t == 1.0f ? b : a + (b - a) * t; }

uint8_t toChannel(float v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<uint8_t>(v + 0.5f);  // round half up; v is positive here
}

// Gives the caller one reference per entry of the result, which the container's destructor
// releases. An action listed twice is retained twice. Null entries are reported and skipped, so
// the result may be shorter than the input, or empty.
std::vector<FiniteTimeAction*> retainedChildren(const std::vector<FiniteTimeAction*>& actions, const char* what) {
    std::vector<FiniteTimeAction*> out;
    out.reserve(actions.size());
    for (FiniteTimeAction* a : actions) {
        if (!a) {
            assertSoft(what);
            continue;
        }
        a->retain();
        out.push_back(a);
    }
    return out;
}

}  // namespace

// ---- Wait ---------------------------------------------------------------------------------

Wait* Wait::clone() const { return autoreleased(new Wait(duration_)); }
// Waiting has no direction, so a copy serves as the reverse.
Wait* Wait::reverse() const { return clone(); }

// ---- Sequence -----------------------------------------------------------------------------

Sequence::Sequence(const std::vector<FiniteTimeAction*>& actions) : IntervalAction(0) {
    std::vector<FiniteTimeAction*> kept = retainedChildren(actions, "sequence child is null");
    children_.reserve(kept.size());
    double t = 0;
    // Lays the children end to end on the sequence's own clock, summed in double so that rounding
    // does not build up over many children. Durations 1, 0 and 2 give the spans 0 to 1, 1 to 1 and
    // 1 to 3, and a total of 3.
    for (FiniteTimeAction* a : kept) {
        const double d = a->duration();
        children_.push_back({a, t, t + d, d <= timing::kZeroDuration, Idle});
        t += d;
    }
    setDuration(static_cast<float>(t));
}

// Balances the retain taken in retainedChildren().
Sequence::~Sequence() {
    for (Child& c : children_) c.action->release();
}

// Rewinds without starting a child. Children start in update() when their turn comes, so a MoveBy
// in second place reads the position the first child left behind.
void Sequence::startWithTarget(ActionTarget* target) {
    IntervalAction::startWithTarget(target);
    for (Child& c : children_) c.state = Idle;
    cursor_ = 0;
}

// At most the child under the cursor is running: earlier ones were stopped as they finished and
// later ones have not started. It is marked Done before its stop(), so a nested stop() of the
// sequence does not stop it again.
void Sequence::stop() {
    if (cursor_ < children_.size() && children_[cursor_].state == Running) {
        children_[cursor_].state = Done;
        children_[cursor_].action->stop();
    }
    IntervalAction::stop();
}

// Finishes the children whose end has passed, then gives the current one its local fraction. With
// durations 1, 0 and 2 and t = 0.5, now is 1.5: the first child gets update(1) and stop(), the
// instant one starts, runs and stops, and the third starts and gets (1.5 - 1) / 2 = 0.25.
void Sequence::update(float t) {
    const std::size_t n = children_.size();
    const double now = static_cast<double>(t) * duration_;
    // Time only moves forward through the children; a curve that swings back (elastic, back)
    // runs the current child with a local time below 0 instead of restarting earlier ones.
    while (cursor_ < n) {
        Child& c = children_[cursor_];
        if (!timing::reached(now, c.end)) break;
        // A child may be both started and finished within one update, when it is instant or when a
        // long frame skips past it. It still gets the full start, update(1), stop cycle, so its
        // final value and its callbacks are not lost.
        if (c.state == Idle) {
            c.state = Running;
            c.action->startWithTarget(target_);
            if (!target_) return;
        }
        c.action->update(1.0f);
        // A child's callback may stop this sequence (its target removed with cleanup).
        if (!target_) return;
        // State and cursor move on before stop() is called, so that if the child's stop() leads
        // back into Sequence::stop(), this child is no longer seen as running.
        c.state = Done;
        ++cursor_;
        c.action->stop();
        if (!target_) return;
    }
    if (cursor_ >= n) return;
    Child& c = children_[cursor_];
    // Returning here also keeps a zero-length child away from the division by c.end - c.start
    // below.
    if (c.instant) return;  // not yet due
    if (c.state == Idle) {
        c.state = Running;
        c.action->startWithTarget(target_);
        if (!target_) return;
    }
    c.action->update(static_cast<float>((now - c.start) / (c.end - c.start)));
}

// The copies are autoreleased and the new sequence takes its own references, so nothing has to be
// released here. Progress is not copied: the clone begins from the start.
Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> c;
    c.reserve(children_.size());
    for (const Child& ch : children_) c.push_back(ch.action->clone());
    return autoreleased(new Sequence(c));
}

// Reverses both the order and the children themselves: A, B becomes reversed B, reversed A. One
// child without a reverse makes the whole result null, so callers must check it.
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> r;
    r.reserve(children_.size());
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        FiniteTimeAction* rev = it->action->reverse();
        if (!rev) return nullptr;
        r.push_back(rev);
    }
    return autoreleased(new Sequence(r));
}

// ---- Spawn --------------------------------------------------------------------------------

Spawn::Spawn(const std::vector<FiniteTimeAction*>& actions) : IntervalAction(0) {
    std::vector<FiniteTimeAction*> kept = retainedChildren(actions, "spawn child is null");
    float longest = 0;
    // The maximum is found first because a child's kind depends on it. Comparing floats with ==
    // below is sound, as longest is a copy of one of these same durations.
    for (FiniteTimeAction* a : kept) longest = std::max(longest, a->duration());
    children_.reserve(kept.size());
    for (FiniteTimeAction* a : kept) {
        const float d = a->duration();
        // Instant is tested first, so a spawn made only of zero-length children has no Longest
        // child. Several children that share the greatest duration are all Longest.
        const Kind k = d <= timing::kZeroDuration ? Instant : (d == longest ? Longest : Shorter);
        children_.push_back({a, d, k, false});
    }
    setDuration(longest);
}

Spawn::~Spawn() {
    for (Child& c : children_) c.action->release();
}

// Unlike a sequence, starts all children together, so they read the target in the same initial
// state. The done flags are cleared in a loop of their own, before any child can run code that
// looks at them.
void Spawn::startWithTarget(ActionTarget* target) {
    IntervalAction::startWithTarget(target);
    for (Child& c : children_) c.done = false;
    for (Child& c : children_) {
        c.action->startWithTarget(target);
        if (!target_) return;
    }
}

// Stops the children that have not finished yet; this is also the way the Longest ones end. The
// flag is set before the call so that a nested stop() skips the child.
void Spawn::stop() {
    for (Child& c : children_) {
        if (!c.done) {
            c.done = true;
            c.action->stop();
        }
    }
    IntervalAction::stop();
}

// Converts t to seconds so that shorter children run at their own pace. With durations 1 and 4 and
// t = 0.125, now is 0.5: the shorter child gets 0.5 and the longest gets 0.125. At t = 0.5, now is
// 2, so the shorter one gets update(1), is stopped and is skipped from then on.
void Spawn::update(float t) {
    const double now = static_cast<double>(t) * duration_;
    for (Child& c : children_) {
        if (c.done) continue;
        if (c.kind == Longest) {
            // The longest children follow the curve as it is; they stop with the spawn.
            c.action->update(t);
        } else if (c.kind == Instant || timing::reached(now, c.duration)) {
            // Instant children run in the first update whatever t is, each at its place in the
            // list.
            c.action->update(1.0f);
            // If the callback stopped the spawn, Spawn::stop() has already stopped this child, and
            // going on would stop it a second time.
            if (!target_) return;
            c.done = true;
            c.action->stop();
        } else {
            c.action->update(static_cast<float>(now / c.duration));
        }
        if (!target_) return;
    }
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> c;
    c.reserve(children_.size());
    for (const Child& ch : children_) c.push_back(ch.action->clone());
    return autoreleased(new Spawn(c));
}

Spawn* Spawn::reverse() const {
    // A reversed shorter child must end with the spawn, so it waits first.
    std::vector<FiniteTimeAction*> r;
    r.reserve(children_.size());
    for (const Child& ch : children_) {
        FiniteTimeAction* rev = ch.action->reverse();
        if (!rev) return nullptr;
        // With durations 1 and 4 the shorter child gets a lead of 3: it waits 3 seconds and then
        // plays backwards for 1, ending together with the longest.
        const float lead = duration_ - ch.duration;
        r.push_back(lead <= timing::kZeroDuration ? rev : act::sequence({act::wait(lead), rev}));
    }
    return autoreleased(new Spawn(r));
}

// ---- Repeat -------------------------------------------------------------------------------

Repeat::Repeat(FiniteTimeAction* inner, unsigned times)
    : IntervalAction(0), inner_(inner), times_(times) {
    // The inner action must not be null, as it is used without a test here; act::repeat() checks
    // before constructing.
    inner_->retain();
    setDuration(inner_->duration() * static_cast<float>(times_));
}

Repeat::~Repeat() { inner_->release(); }

// Starts the first loop at once. The flag is set before the inner start, so a stop() triggered
// from inside it also stops the inner action. With zero times nothing starts and update() does
// nothing.
void Repeat::startWithTarget(ActionTarget* target) {
    IntervalAction::startWithTarget(target);
    completed_ = 0;
    innerRunning_ = false;
    if (times_ == 0) return;
    innerRunning_ = true;
    inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (innerRunning_) {
        innerRunning_ = false;
        inner_->stop();
    }
    IntervalAction::stop();
}

// Works out the loop from the total time. An inner action of 2 seconds repeated 3 times lasts 6:
// at t = 0.75, now is 4.5, so the loops ending at 2 and 4 are completed and the third gets (4.5 -
// 4) / 2 = 0.25. A zero-length inner action runs all its times in a single update.
void Repeat::update(float t) {
    if (times_ == 0) return;
    const double d = inner_->duration();
    const bool instant = d <= timing::kZeroDuration;
    const double now = static_cast<double>(t) * duration_;
    // Every loop the time has passed ends inside this update, in order.
    while (completed_ < times_ && (instant || timing::reached(now, (completed_ + 1) * d))) {
        if (!innerRunning_) {
            innerRunning_ = true;
            inner_->startWithTarget(target_);
            if (!target_) return;
        }
        inner_->update(1.0f);
        if (!target_) return;
        // The flag and the count change before stop(), so that a nested Repeat::stop() does not
        // stop the inner action twice.
        innerRunning_ = false;
        ++completed_;
        inner_->stop();
        if (!target_) return;
        // A new loop is a fresh start: the inner action reads the target again, so a repeated
        // MoveBy continues from where the last loop ended. After the last loop the inner action is
        // left stopped.
        if (completed_ < times_) {
            innerRunning_ = true;
            inner_->startWithTarget(target_);
            if (!target_) return;
        }
    }
    // Zero-length inner actions must leave here, since the last line divides by d.
    if (completed_ >= times_ || instant) return;
    if (!innerRunning_) {
        innerRunning_ = true;
        inner_->startWithTarget(target_);
        if (!target_) return;
    }
    // If a curve swings back past the start of this loop, the fraction goes below 0; completed
    // loops are not reopened.
    inner_->update(static_cast<float>((now - completed_ * d) / d));
}

Repeat* Repeat::clone() const { return autoreleased(new Repeat(inner_->clone(), times_)); }

// Repeats the reversed inner action the same number of times, and is null when the inner one has
// no reverse.
Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? autoreleased(new Repeat(r, times_)) : nullptr;
}

// ---- RepeatForever ------------------------------------------------------------------------

RepeatForever::RepeatForever(FiniteTimeAction* inner) : inner_(inner) { inner_->retain(); }

RepeatForever::~RepeatForever() { inner_->release(); }

// Keeps its own clock, local_, which counts seconds within the current loop rather than since the
// start, so it stays small however long the action runs.
void RepeatForever::startWithTarget(ActionTarget* target) {
    Action::startWithTarget(target);
    local_ = 0;
    loops_ = 0;
    innerRunning_ = true;
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (innerRunning_) {
        innerRunning_ = false;
        inner_->stop();
    }
    Action::stop();
}

// Takes seconds, not a fraction, as there is no total duration to divide by. With an inner action
// of 1 second and local_ at 2.5 after a long frame, two loops end, 0.5 carries over and the third
// loop gets update(0.5).
void RepeatForever::step(float dt) {
    if (!target_) return;
    // A negative, NaN or infinite dt adds no time. An infinite local_ would otherwise keep the
    // loop below from ending.
    if (std::isfinite(dt) && dt > 0) local_ += dt;
    const double d = inner_->duration();
    const bool instant = d <= timing::kZeroDuration;
    // Drift-free: the time past the end of a loop carries into the next one.
    while (instant || timing::reached(local_, d)) {
        inner_->update(1.0f);
        if (!target_) return;
        innerRunning_ = false;
        inner_->stop();
        ++loops_;
        if (!target_) return;
        // The clamp keeps the new loop from beginning below 0 should reached() accept a time just
        // short of d.
        local_ = instant ? 0.0 : std::max(0.0, local_ - d);
        innerRunning_ = true;
        inner_->startWithTarget(target_);
        if (!target_) return;
        // The loop condition stays true for a zero-length action, so without this return the step
        // would never finish. It also means that d is not zero in the division below.
        if (instant) return;  // a zero-length loop runs once per frame
    }
    inner_->update(static_cast<float>(local_ / d));
}

RepeatForever* RepeatForever::clone() const { return autoreleased(new RepeatForever(inner_->clone())); }

RepeatForever* RepeatForever::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? autoreleased(new RepeatForever(r)) : nullptr;
}

// ---- move, scale, rotate ------------------------------------------------------------------

void MoveBy::startWithTarget(ActionTarget* target) {
    IntervalAction::startWithTarget(target);
    // The end is fixed here, once per start, and update() writes absolute positions. Anything else
    // that moves the target meanwhile is overwritten by the next update.
    start_ = target->position();
    end_ = start_ + delta_;
}
void MoveBy::update(float t) { target_->setPosition(lerp(start_, end_, t)); }
MoveBy* MoveBy::clone() const { return autoreleased(new MoveBy(duration_, delta_)); }
MoveBy* MoveBy::reverse() const { return autoreleased(new MoveBy(duration_, -delta_)); }

void MoveTo::startWithTarget(ActionTarget* target) {
    IntervalAction::startWithTarget(target);
    // Only the start is read; end_ is the destination given at construction, so a later run begins
    // wherever the target then stands.
    start_ = target->position();
}
void MoveTo::update(float t) { target_->setPosition(lerp(start_, end_, t)); }
MoveTo* MoveTo::clone() const { return autoreleased(new MoveTo(duration_, end_)); }

void ScaleBy::startWithTarget(ActionTarget* target) {
    IntervalAction::startWithTarget(target);
    sx0_ = target->scaleX();
    sy0_ = target->scaleY();
    // The factors multiply the scale found at the start: a scale of 2 with a factor of 1.5 ends at
    // 3.
    sx1_ = sx0_ * fx_;
    sy1_ = sy0_ * fy_;
}
void ScaleBy::update(float t) {
    target_->setScaleX(lerp(sx0_, sx1_, t));
    target_->setScaleY(lerp(sy0_, sy1_, t));
}
ScaleBy* ScaleBy::clone() const { return autoreleased(new ScaleBy(duration_, fx_, fy_)); }
// Inverts the factors, so 2 becomes 0.5. A factor of 0 has no inverse, hence the null result.
ScaleBy* ScaleBy::reverse() const {
    if (fx_ == 0 || fy_ == 0) return nullptr;
    return autoreleased(new ScaleBy(duration_, 1 / fx_, 1 / fy_));
}

void ScaleTo::startWithTarget(ActionTarget* target) {
    IntervalAction::startWithTarget(target);
    sx0_ = target->scaleX();
    sy0_ = target->scaleY();
}
void ScaleTo::update(float t) {
    target_->setScaleX(lerp(sx0_, sx1_, t));
    target_->setScaleY(lerp(sy0_, sy1_, t));
}
ScaleTo* ScaleTo::clone() const { return autoreleased(new ScaleTo(duration_, sx1_, sy1_)); }

void RotateBy::startWithTarget(ActionTarget* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->rotation();
}
// The angle is not wrapped: a delta of 720 makes two full turns.
void RotateBy::update(float t) { target_->setRotation(t == 1.0f ? start_ + delta_ : start_ + delta_ * t); }
RotateBy* RotateBy::clone() const { return autoreleased(new RotateBy(duration_, delta_)); }
RotateBy* RotateBy::reverse() const { return autoreleased(new RotateBy(duration_, -delta_)); }

void RotateTo::startWithTarget(ActionTarget* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->rotation();
    // Picks the shorter way round. From 350 to 10 the difference is -340, which becomes +20, so
    // the target turns forward and ends at 370, the same direction as 10. A difference of exactly
    // 180 either way keeps its sign.
    float diff = std::fmod(to_ - start_, 360.0f);
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    diff_ = diff;
}
void RotateTo::update(float t) { target_->setRotation(t == 1.0f ? start_ + diff_ : start_ + diff_ * t); }
RotateTo* RotateTo::clone() const { return autoreleased(new RotateTo(duration_, to_)); }

// ---- fade, tint ---------------------------------------------------------------------------

void FadeTo::startWithTarget(ActionTarget* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->opacity();
}
void FadeTo::update(float t) {
    // The cast to float comes before the subtraction, and toChannel() absorbs an overshoot. Fading
    // from 200 to 100 gives 175 at t = 0.25.
    target_->setOpacity(t == 1.0f ? to_ : toChannel(from_ + (static_cast<float>(to_) - from_) * t));
}
FadeTo* FadeTo::clone() const { return autoreleased(new FadeTo(duration_, to_)); }

FadeIn* FadeIn::clone() const { return autoreleased(new FadeIn(duration_)); }
// Fading in and fading out are each other's reverse with the same duration, which is why the
// declared result is their common type FadeTo.
FadeTo* FadeIn::reverse() const { return autoreleased(new FadeOut(duration_)); }
FadeOut* FadeOut::clone() const { return autoreleased(new FadeOut(duration_)); }
FadeTo* FadeOut::reverse() const { return autoreleased(new FadeIn(duration_)); }

void TintTo::startWithTarget(ActionTarget* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->color();
}
void TintTo::update(float t) {
    // Writes the exact colour at the end, without passing through the float arithmetic.
    if (t == 1.0f) {
        target_->setColor(to_);
        return;
    }
    target_->setColor({toChannel(from_.r + (static_cast<float>(to_.r) - from_.r) * t),
                       toChannel(from_.g + (static_cast<float>(to_.g) - from_.g) * t),
                       toChannel(from_.b + (static_cast<float>(to_.b) - from_.b) * t)});
}
TintTo* TintTo::clone() const { return autoreleased(new TintTo(duration_, to_)); }

void TintBy::startWithTarget(ActionTarget* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->color();
}
void TintBy::update(float t) {
    // Computed from the colour at the start, not from the last one written, so clamping on one
    // frame does not carry into the next. A channel at 250 with a delta of 20 is at 255 when t is
    // 1.
    target_->setColor({toChannel(from_.r + dr_ * t), toChannel(from_.g + dg_ * t), toChannel(from_.b + db_ * t)});
}
TintBy* TintBy::clone() const { return autoreleased(new TintBy(duration_, dr_, dg_, db_)); }
TintBy* TintBy::reverse() const {
    // Negating an int16_t yields an int, hence the casts back.
    return autoreleased(new TintBy(duration_, static_cast<int16_t>(-dr_), static_cast<int16_t>(-dg_),
                                   static_cast<int16_t>(-db_)));
}

// ---- jump ---------------------------------------------------------------------------------

JumpBy::JumpBy(float duration, Point delta, float height, int jumps)
    : IntervalAction(duration), delta_(delta), height_(height), jumps_(std::max(jumps, 0)) {}

void JumpBy::startWithTarget(ActionTarget* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->position();
    end_ = start_ + delta_;
}

void JumpBy::update(float t) {
    // Lands exactly on the end point, with no lift, whatever rounding the phase would bring.
    if (t == 1.0f) {
        target_->setPosition(end_);
        return;
    }
    // Each hop is a parabola over its share of the time, on top of the straight path.
    const float phase = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    // The factor 4 makes the peak equal height_, as phase * (1 - phase) is at most 0.25. With 2
    // jumps, t = 0.25 gives phase 0.5 and the full height, and t = 0.5 gives phase 0, back on the
    // straight path. With 0 jumps the phase stays 0 and the move is straight.
    const float lift = height_ * 4 * phase * (1 - phase);
    const Point straight = start_ + (end_ - start_) * t;
    target_->setPosition({straight.x, straight.y + lift});
}

JumpBy* JumpBy::clone() const { return autoreleased(new JumpBy(duration_, delta_, height_, jumps_)); }
JumpBy* JumpBy::reverse() const { return autoreleased(new JumpBy(duration_, -delta_, height_, jumps_)); }

void JumpTo::startWithTarget(ActionTarget* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->position();
    // The destination is absolute here, where JumpBy adds its delta to the start.
    end_ = to_;
}
JumpTo* JumpTo::clone() const { return autoreleased(new JumpTo(duration_, to_, height_, jumps_)); }

// ---- Bézier -------------------------------------------------------------------------------

Point bezierPoint(Point p0, Point p1, Point p2, Point p3, float t) {
    // Both ends are returned exactly. Other values, also those outside 0 to 1, go through the
    // polynomial, so an overshooting ease extends the curve beyond its ends.
    if (t == 0.0f) return p0;
    if (t == 1.0f) return p3;
    const float u = 1 - t;
    // The four weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
    const float a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

void BezierBy::startWithTarget(ActionTarget* target) {
    IntervalAction::startWithTarget(target);
    p0_ = target->position();
    // The path's points are offsets from the target's position at the start, the control points
    // included.
    p1_ = p0_ + path_.control1;
    p2_ = p0_ + path_.control2;
    p3_ = p0_ + path_.end;
}
void BezierBy::update(float t) { target_->setPosition(bezierPoint(p0_, p1_, p2_, p3_, t)); }
BezierBy* BezierBy::clone() const { return autoreleased(new BezierBy(duration_, path_)); }
BezierBy* BezierBy::reverse() const {
    // From the end back along the same curve: the control points swap, all relative to the end.
    const BezierPath r{path_.control2 - path_.end, path_.control1 - path_.end, -path_.end};
    // With control points (2, 5) and (8, 5) and end (10, 0), the reverse has control points (-2,
    // 5) and (-8, 5) and end (-10, 0).
    return autoreleased(new BezierBy(duration_, r));
}

void BezierTo::startWithTarget(ActionTarget* target) {
    IntervalAction::startWithTarget(target);
    p0_ = target->position();
    // All three points are taken as absolute positions; only the first point of the curve comes
    // from the target.
    p1_ = path_.control1;
    p2_ = path_.control2;
    p3_ = path_.end;
}
BezierTo* BezierTo::clone() const { return autoreleased(new BezierTo(duration_, path_)); }

// ---- cardinal splines ---------------------------------------------------------------------

Point cardinalSplinePoint(const std::vector<Point>& pts, float tension, float t) {
    // The empty and one-point cases must leave before n - 2 is computed, which would wrap around
    // for an unsigned n below 2.
    if (pts.empty()) return {};
    const std::size_t n = pts.size();
    if (n == 1 || t == 0.0f) return pts.front();
    if (t == 1.0f) return pts.back();
    // Segment and local time; values outside [0, 1] (eases) extrapolate the end segments.
    const float scaled = t * static_cast<float>(n - 1);
    std::size_t seg = 0;
    // With 4 points and t = 0.5, scaled is 1.5, so the segment is 1 and the local time 0.5,
    // halfway between the second and third points. The test for scaled > 0 matters because
    // converting a negative float to an unsigned type is undefined; the minimum keeps seg + 1 a
    // valid index.
    if (scaled > 0) seg = std::min(static_cast<std::size_t>(scaled), n - 2);
    const float lt = scaled - static_cast<float>(seg);
    // The end segments lack an outer neighbour, so the index is clamped and the end point stands
    // in for it.
    auto at = [&](std::ptrdiff_t i) {
        i = std::clamp<std::ptrdiff_t>(i, 0, static_cast<std::ptrdiff_t>(n) - 1);
        return pts[static_cast<std::size_t>(i)];
    };
    const auto s0 = static_cast<std::ptrdiff_t>(seg);
    const Point p0 = at(s0 - 1), p1 = at(s0), p2 = at(s0 + 1), p3 = at(s0 + 2);
    // Makes the curve pass exactly through the given points.
    if (lt == 0.0f) return p1;
    if (lt == 1.0f) return p2;
    // Scales the slope at the points: tension 0 gives 0.5, the Catmull-Rom spline, and tension 1
    // gives 0, so the curve has no slope there. The weights below add up to 1; for s = 0.5 at the
    // middle of a segment they are -0.0625, 0.5625, 0.5625 and -0.0625.
    const float s = (1 - tension) / 2;
    const float t2 = lt * lt, t3 = t2 * lt;
    const float b1 = -s * t3 + 2 * s * t2 - s * lt;
    const float b2 = (2 - s) * t3 + (s - 3) * t2 + 1;
    const float b3 = (s - 2) * t3 + (3 - 2 * s) * t2 + s * lt;
    const float b4 = s * t3 - s * t2;
    return {p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4, p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4};
}

SplineTo::SplineTo(float duration, std::vector<Point> points, float tension)
    : IntervalAction(duration), points_(std::move(points)), tension_(tension) {
    // An empty list is reported but the action stays usable: it lasts its duration and update()
    // leaves the target where it is.
    if (points_.empty()) assertSoft("spline needs at least one point");
}

void SplineTo::update(float t) {
    if (points_.empty()) return;
    // The curve begins at the first point, not at the target's position, so the target jumps there
    // if it stands elsewhere.
    target_->setPosition(cardinalSplinePoint(points_, tension_, t));
}

SplineTo* SplineTo::clone() const { return autoreleased(new SplineTo(duration_, points_, tension_)); }

// The base class gets a copy of the offsets. Bases are initialised before members, so the copy is
// made before the list is moved into offsets_.
SplineBy::SplineBy(float duration, std::vector<Point> offsets, float tension)
    : SplineTo(duration, offsets, tension), offsets_(std::move(offsets)) {}

void SplineBy::startWithTarget(ActionTarget* target) {
    SplineTo::startWithTarget(target);
    const Point origin = target->position();
    // Rebuilds the absolute points on each start from the untouched offsets, so a repeated spline
    // continues from the new position. Both lists have the same length from construction on.
    for (std::size_t i = 0; i < offsets_.size(); ++i) points_[i] = origin + offsets_[i];
}

SplineBy* SplineBy::clone() const { return autoreleased(new SplineBy(duration_, offsets_, tension_)); }

SplineBy* SplineBy::reverse() const {
    std::vector<Point> r;
    r.reserve(offsets_.size());
    const Point last = offsets_.empty() ? Point{} : offsets_.back();
    // Makes the offsets relative to the old end, so the first is always (0, 0). The offsets (0,
    // 0), (5, 0), (9, 3) become (0, 0), (-4, -3), (-9, -3).
    for (auto it = offsets_.rbegin(); it != offsets_.rend(); ++it) r.push_back(*it - last);
    return autoreleased(new SplineBy(duration_, std::move(r), tension_));
}

// ---- eases --------------------------------------------------------------------------------

EaseAction::EaseAction(FiniteTimeAction* inner) : IntervalAction(inner->duration()), inner_(inner) {
    // The constructor has already read the inner duration, so a null action must be caught
    // earlier, as act::ease() does.
    inner_->retain();
}

EaseAction::~EaseAction() { inner_->release(); }

// Both share the same duration and start together; the inner action is driven only through
// update() and is not stepped by itself.
void EaseAction::startWithTarget(ActionTarget* target) {
    IntervalAction::startWithTarget(target);
    inner_->startWithTarget(target);
}

void EaseAction::stop() {
    // The test avoids stopping an inner action that is no longer running.
    if (inner_->isRunning()) inner_->stop();
    IntervalAction::stop();
}

// The only change is to the fraction. Curves that overshoot hand the inner action values below 0
// or above 1, which its update() has to accept.
void EaseAction::update(float t) { inner_->update(ease(t)); }

EaseCurve* EaseCurve::clone() const { return autoreleased(new EaseCurve(inner_->clone(), kind_, period_)); }

// Reverses the motion and maps the curve through reversedEase() as well; the period is kept. Null
// when the inner action has no reverse.
EaseCurve* EaseCurve::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? autoreleased(new EaseCurve(r, reversedEase(kind_), period_)) : nullptr;
}

// ---- instant actions ----------------------------------------------------------------------

void Show::update(float) { target_->setVisible(true); }
Show* Show::clone() const { return autoreleased(new Show()); }
InstantAction* Show::reverse() const { return autoreleased(new Hide()); }

void Hide::update(float) { target_->setVisible(false); }
Hide* Hide::clone() const { return autoreleased(new Hide()); }
InstantAction* Hide::reverse() const { return autoreleased(new Show()); }

void Place::update(float) { target_->setPosition(p_); }
Place* Place::clone() const { return autoreleased(new Place(p_)); }

// With cleanup this can stop the action, and the container around it, while the call is still on
// the stack. Nothing may use target_ after it.
void RemoveSelf::update(float) { target_->removeFromParent(cleanup_); }
RemoveSelf* RemoveSelf::clone() const { return autoreleased(new RemoveSelf(cleanup_)); }

// Each constructor fills one of the three callbacks, and update() calls the first that is set. If
// the function passed in is empty, the action does nothing.
CallAction::CallAction(Plain fn) : plain_(std::move(fn)) {}
CallAction::CallAction(WithTarget fn) : withTarget_(std::move(fn)) {}
CallAction::CallAction(WithObject fn, Object* object) : withObject_(std::move(fn)), object_(object) {
    // Keeps the object alive until the action is destroyed, however often it runs; a clone takes
    // its own reference.
    if (object_) object_->retain();
}
CallAction::~CallAction() { releaseAndClear(object_); }

// The callback may stop this action, so it comes last and no member is read after it returns.
void CallAction::update(float) {
    ActionTarget* target = target_;
    if (plain_) plain_();
    else if (withTarget_) withTarget_(target);
    else if (withObject_) withObject_(target, object_);
}

CallAction* CallAction::clone() const {
    if (withObject_) return autoreleased(new CallAction(withObject_, object_));
    if (withTarget_) return autoreleased(new CallAction(withTarget_));
    return autoreleased(new CallAction(plain_));
}

// ---- factories ----------------------------------------------------------------------------

namespace act {

namespace {
// The result is autoreleased: a caller who wants to keep it must retain it or hand it to something
// that does.
template <class T, class... A>
T* make(A&&... args) {
    return autoreleased(new T(std::forward<A>(args)...));
}

// Lets the factories below turn a null action into a null result, instead of letting the
// constructor dereference it.
bool present(const void* action, const char* what) { return LUNE_CHECK(action != nullptr, what); }
}  // namespace

Wait* wait(float seconds) { return make<Wait>(seconds); }
// Null entries are dropped by the container, so a factory that returned null costs only that
// child. An empty list gives a sequence of zero duration.
Sequence* sequence(std::initializer_list<FiniteTimeAction*> actions) {
    return make<Sequence>(std::vector<FiniteTimeAction*>(actions));
}
Sequence* sequence(const std::vector<FiniteTimeAction*>& actions) { return make<Sequence>(actions); }
Spawn* spawn(std::initializer_list<FiniteTimeAction*> actions) {
    return make<Spawn>(std::vector<FiniteTimeAction*>(actions));
}
Spawn* spawn(const std::vector<FiniteTimeAction*>& actions) { return make<Spawn>(actions); }
Repeat* repeat(FiniteTimeAction* action, unsigned times) {
    return present(action, "repeat of a null action") ? make<Repeat>(action, times) : nullptr;
}
RepeatForever* forever(FiniteTimeAction* action) {
    return present(action, "repeat of a null action") ? make<RepeatForever>(action) : nullptr;
}

MoveTo* moveTo(float d, Point p) { return make<MoveTo>(d, p); }
MoveBy* moveBy(float d, Point delta) { return make<MoveBy>(d, delta); }
// One factor is used for both axes; the overload below takes them separately.
ScaleTo* scaleTo(float d, float s) { return make<ScaleTo>(d, s, s); }
ScaleTo* scaleTo(float d, float sx, float sy) { return make<ScaleTo>(d, sx, sy); }
ScaleBy* scaleBy(float d, float s) { return make<ScaleBy>(d, s, s); }
ScaleBy* scaleBy(float d, float sx, float sy) { return make<ScaleBy>(d, sx, sy); }
RotateTo* rotateTo(float d, float degrees) { return make<RotateTo>(d, degrees); }
RotateBy* rotateBy(float d, float degrees) { return make<RotateBy>(d, degrees); }
FadeIn* fadeIn(float d) { return make<FadeIn>(d); }
FadeOut* fadeOut(float d) { return make<FadeOut>(d); }
FadeTo* fadeTo(float d, uint8_t opacity) { return make<FadeTo>(d, opacity); }
TintTo* tintTo(float d, Rgb color) { return make<TintTo>(d, color); }
TintBy* tintBy(float d, int16_t dr, int16_t dg, int16_t db) { return make<TintBy>(d, dr, dg, db); }
JumpTo* jumpTo(float d, Point p, float height, int jumps) { return make<JumpTo>(d, p, height, jumps); }
JumpBy* jumpBy(float d, Point delta, float height, int jumps) { return make<JumpBy>(d, delta, height, jumps); }
BezierTo* bezierTo(float d, const BezierPath& path) { return make<BezierTo>(d, path); }
BezierBy* bezierBy(float d, const BezierPath& path) { return make<BezierBy>(d, path); }
SplineTo* splineTo(float d, std::vector<Point> points, float tension) {
    return make<SplineTo>(d, std::move(points), tension);
}
SplineBy* splineBy(float d, std::vector<Point> offsets, float tension) {
    return make<SplineBy>(d, std::move(offsets), tension);
}
// Zero tension is what makes the cardinal spline a Catmull-Rom one.
SplineTo* catmullRomTo(float d, std::vector<Point> points) { return splineTo(d, std::move(points), 0.0f); }
SplineBy* catmullRomBy(float d, std::vector<Point> offsets) { return splineBy(d, std::move(offsets), 0.0f); }

EaseCurve* ease(FiniteTimeAction* action, EaseKind kind, float period) {
    return present(action, "ease of a null action") ? make<EaseCurve>(action, kind, period) : nullptr;
}
// These shortcuts pass through ease(), so a null action gives null here too.
EaseCurve* expoIn(FiniteTimeAction* a) { return ease(a, EaseKind::ExponentialIn); }
EaseCurve* expoOut(FiniteTimeAction* a) { return ease(a, EaseKind::ExponentialOut); }
EaseCurve* expoInOut(FiniteTimeAction* a) { return ease(a, EaseKind::ExponentialInOut); }
EaseCurve* sineIn(FiniteTimeAction* a) { return ease(a, EaseKind::SineIn); }
EaseCurve* sineOut(FiniteTimeAction* a) { return ease(a, EaseKind::SineOut); }
EaseCurve* sineInOut(FiniteTimeAction* a) { return ease(a, EaseKind::SineInOut); }
EaseCurve* elasticIn(FiniteTimeAction* a, float period) { return ease(a, EaseKind::ElasticIn, period); }
EaseCurve* elasticOut(FiniteTimeAction* a, float period) { return ease(a, EaseKind::ElasticOut, period); }
EaseCurve* elasticInOut(FiniteTimeAction* a, float period) { return ease(a, EaseKind::ElasticInOut, period); }
EaseCurve* backIn(FiniteTimeAction* a) { return ease(a, EaseKind::BackIn); }
EaseCurve* backOut(FiniteTimeAction* a) { return ease(a, EaseKind::BackOut); }
EaseCurve* backInOut(FiniteTimeAction* a) { return ease(a, EaseKind::BackInOut); }
EaseCurve* bounceIn(FiniteTimeAction* a) { return ease(a, EaseKind::BounceIn); }
EaseCurve* bounceOut(FiniteTimeAction* a) { return ease(a, EaseKind::BounceOut); }
EaseCurve* bounceInOut(FiniteTimeAction* a) { return ease(a, EaseKind::BounceInOut); }

CallAction* call(CallAction::Plain fn) { return make<CallAction>(std::move(fn)); }
CallAction* callWithTarget(CallAction::WithTarget fn) { return make<CallAction>(std::move(fn)); }
CallAction* callWithObject(CallAction::WithObject fn, Object* object) {
    return make<CallAction>(std::move(fn), object);
}
Show* show() { return make<Show>(); }
Hide* hide() { return make<Hide>(); }
Place* place(Point p) { return make<Place>(p); }
RemoveSelf* removeSelf(bool cleanup) { return make<RemoveSelf>(cleanup); }

}  // namespace act

}  // namespace lune
