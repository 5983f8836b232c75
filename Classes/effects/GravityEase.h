// An accelerating start, like a fall: the inner action runs on t² (t itself at 0 and 1).
#pragma once

#include "engine/loop/Actions.h"

class GravityEase : public lune::EaseAction {
public:
    static GravityEase* create(lune::FiniteTimeAction* inner);

    float ease(float t) const override { return (t > 0 && t < 1) ? t * t : t; }
    GravityEase* clone() const override;
    GravityEase* reverse() const override;
    // Carried like the engine's elastic eases; the curve does not use it.
    float period() const { return period_; }

private:
    explicit GravityEase(lune::FiniteTimeAction* inner) : lune::EaseAction(inner) {}
    float period_ = lune::kDefaultElasticPeriod;
};
