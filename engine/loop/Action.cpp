/*
 * Turns frame steps into normalised progress: starting resets an action, each step calls update(),
 * and the last one passes exactly 1 and marks the action done. Further steps do nothing until it
 * is started again.
 */
#include "engine/loop/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/loop/Timing.h"

namespace lune {

void Action::startWithTarget(ActionTarget* target) {
    target_ = target;
    originalTarget_ = target;
}

// originalTarget_ stays set because ActionManager::removeAction() looks up the action's entry by
// it.
void Action::stop() { target_ = nullptr; }

void FiniteTimeAction::setDuration(float d) {
    // Negative or NaN durations would make the normalised time meaningless.
    duration_ = (std::isfinite(d) && d > 0) ? d : 0.0f;
}

void IntervalAction::startWithTarget(ActionTarget* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
}

void IntervalAction::step(float dt) {
    if (done_) return;
    // A zero, negative or non-finite dt adds no time, but update() still runs with the unchanged
    // progress.
    if (std::isfinite(dt) && dt > 0) elapsed_ += dt;
    float t = 1.0f;
    if (duration_ > timing::kZeroDuration && !timing::reached(elapsed_, duration_)) {
        // With a duration of 2 and 0.5 elapsed, t is 0.25.
        t = static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0));
    } else {
        done_ = true;
    }
    update(t);
}

void InstantAction::startWithTarget(ActionTarget* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void InstantAction::step(float) {
    if (done_) return;
    done_ = true;
    update(1.0f);
}

}  // namespace lune
