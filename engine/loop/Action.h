// Actions: time-driven changes of an ActionTarget. The action manager steps them once per frame.
//
// Time model: a finite action has a duration; step(dt) accumulates elapsed time and calls
// update(t) with t = elapsed / duration in [0, 1] (eases may push t slightly outside). "To"
// actions read their start value in startWithTarget, which runs when the action starts (when it
// is added to the manager, or when the enclosing sequence reaches it). update(1) is the final state.
#pragma once

#include "engine/core/Object.h"
#include "engine/loop/ActionTarget.h"

namespace lune {

class Action : public Object {
public:
    static constexpr int kInvalidTag = -1;

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // The target while the action runs; null before start and after stop.
    ActionTarget* target() const { return target_; }
    // The target the action was last started with (kept after stop).
    ActionTarget* originalTarget() const { return originalTarget_; }
    bool isRunning() const { return target_ != nullptr; }

    virtual void startWithTarget(ActionTarget* target);
    // Ends the action; composites stop their running children. Safe to call more than once.
    virtual void stop();
    virtual bool isDone() const { return true; }
    // Advances by dt seconds of game time.
    virtual void step(float dt) = 0;
    // Sets the state for normalised time t.
    virtual void update(float t) { (void)t; }

    // A fresh, not started copy (autoreleased). The tag is not copied.
    virtual Action* clone() const = 0;
    // The action that plays this one backwards (autoreleased), or null where there is none.
    virtual Action* reverse() const { return nullptr; }

protected:
    Action() = default;

    ActionTarget* target_ = nullptr;
    ActionTarget* originalTarget_ = nullptr;

private:
    int tag_ = kInvalidTag;
};

// An action with a duration in seconds of game time.
class FiniteTimeAction : public Action {
public:
    float duration() const { return duration_; }
    void setDuration(float d);

    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    explicit FiniteTimeAction(float duration) { setDuration(duration); }

    float duration_ = 0;
};

// Runs over its duration; done when the elapsed time reaches the duration.
class IntervalAction : public FiniteTimeAction {
public:
    void startWithTarget(ActionTarget* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }
    double elapsed() const { return elapsed_; }

    IntervalAction* clone() const override = 0;
    IntervalAction* reverse() const override { return nullptr; }

protected:
    explicit IntervalAction(float duration) : FiniteTimeAction(duration) {}

private:
    double elapsed_ = 0;
    bool done_ = false;
};

// Happens at once: the first step applies update(1) and the action is done.
class InstantAction : public FiniteTimeAction {
public:
    void startWithTarget(ActionTarget* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

    InstantAction* clone() const override = 0;
    InstantAction* reverse() const override { return nullptr; }

protected:
    InstantAction() : FiniteTimeAction(0) {}

private:
    bool done_ = false;
};

}  // namespace lune
