/*
 * Shakes a target by setting its position from the one saved at the start plus a random offset, so
 * offsets do not add up over updates. A move made by other code meanwhile is overwritten by the
 * next update, and stopping returns the target to the saved position.
 */
#include "Classes/effects/EffShake.h"

#include <cstdlib>

namespace {
// Uniform in [0, 1), from the game's one generator.
float uniform() { return static_cast<float>(static_cast<double>(lrand48()) / 2147483648.0); }
}  // namespace

EffShake* EffShake::create(float duration, float strength) { return createWithStrength(duration, strength, strength); }

EffShake* EffShake::createWithStrength(float duration, float strengthX, float strengthY) {
    auto* s = new EffShake();
    s->initWithDuration(duration, strengthX, strengthY);
    return lune::autoreleased(s);
}

bool EffShake::initWithDuration(float duration, float strengthX, float strengthY) {
    setDuration(duration);
    strengthX_ = strengthX;
    strengthY_ = strengthY;
    return true;
}

void EffShake::startWithTarget(lune::ActionTarget* target) {
    lune::IntervalAction::startWithTarget(target);
    start_ = target->position();
}

void EffShake::update(float) {
    if (!target_) return;
    // A draw of 0.75 with strength 10 gives 15 - 10 = 5; a draw of 0 gives -10.
    const float dx = uniform() * 2 * strengthX_ - strengthX_;
    const float dy = uniform() * 2 * strengthY_ - strengthY_;
    target_->setPosition(lune::Point(start_.x + dx, start_.y + dy));
}

void EffShake::stop() {
    if (target_) target_->setPosition(start_);
    lune::IntervalAction::stop();
}

EffShake* EffShake::clone() const { return createWithStrength(duration(), strengthX_, strengthY_); }
