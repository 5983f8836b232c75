// A random shake: every update moves the target to a fresh random offset of at most the strength
// on each axis from where it started; stopping puts it back exactly.
#pragma once

#include "engine/loop/Action.h"

class EffShake : public lune::IntervalAction {
public:
    static EffShake* create(float duration, float strength);
    static EffShake* createWithStrength(float duration, float strengthX, float strengthY);

    // The plain constructor (no duration, no strength), for "new".
    EffShake() : lune::IntervalAction(0) {}
    bool initWithDuration(float duration, float strengthX, float strengthY);

    void startWithTarget(lune::ActionTarget* target) override;
    void update(float t) override;
    void stop() override;
    // A shake with the same duration and strengths.
    EffShake* clone() const override;
    // A shake has no way back.
    EffShake* reverse() const override { return nullptr; }

    float strengthX() const { return strengthX_; }
    float strengthY() const { return strengthY_; }

private:
    float strengthX_ = 0, strengthY_ = 0;
    lune::Point start_;
};
