// A colour blink: the duration is cut into `blinks` slices; each slice starts tinted with the
// colour (the tint of EffUtil, on the target and its children) and ends plain. Stopping leaves the
// target plain and puts back a colour matrix it carried.
#pragma once

#include "engine/core/Color.h"
#include "engine/loop/Action.h"

class EffFlash : public lune::IntervalAction {
public:
    // Null, with "blinks should be >= 0" logged, for a negative blink count.
    static EffFlash* create(float duration, int blinks, lune::Rgb color);

    bool initWithDuration(float duration, int blinks, lune::Rgb color);
    void startWithTarget(lune::ActionTarget* target) override;
    void update(float t) override;
    void stop() override;
    EffFlash* clone() const override;
    EffFlash* reverse() const override;

    int blinks() const { return blinks_; }
    lune::Rgb color() const { return color_; }
    // Whether the latest update left the target tinted.
    bool isTinted() const { return state_ == 1; }

private:
    EffFlash() : lune::IntervalAction(0) {}
    void setTinted(bool on);

    int blinks_ = 0;
    lune::Rgb color_;
    int state_ = -1;  // -1 nothing applied yet, 0 plain, 1 tinted
};
