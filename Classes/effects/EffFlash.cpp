/*
 * Blinks a target by switching a tint on and off as the action's progress runs. An update works
 * out which half of its slice the progress is in, and the tint is touched only when that half
 * changes, since applying it walks the node's whole tree.
 */
#include "Classes/effects/EffFlash.h"

#include <cmath>

#include "Classes/effects/EffUtil.h"
#include "Classes/script/JsonObject.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"

EffFlash* EffFlash::create(float duration, int blinks, lune::Rgb color) {
    auto* f = new EffFlash();
    if (!f->initWithDuration(duration, blinks, color)) {
        f->release();
        return nullptr;
    }
    return lune::autoreleased(f);
}

bool EffFlash::initWithDuration(float duration, int blinks, lune::Rgb color) {
    if (blinks < 0) {
        lune::log("blinks should be >= 0");
        return false;
    }
    setDuration(duration);
    blinks_ = blinks;
    color_ = color;
    return true;
}

void EffFlash::startWithTarget(lune::ActionTarget* target) {
    lune::IntervalAction::startWithTarget(target);
    // -1 matches neither wanted state, so the first update applies its tint or plain look even
    // when the action is run again.
    state_ = -1;
}

void EffFlash::setTinted(bool on) {
    const int want = on ? 1 : 0;
    if (state_ == want) return;
    state_ = want;
    EffUtil::setColorMatrixColorView(dynamic_cast<lune::Node*>(target_), color_, on);
}

void EffFlash::update(float t) {
    if (!target_ || isDone()) return;
    const float slice = 1.0f / static_cast<float>(blinks_);
    // With 2 blinks a slice is 0.5: progress 0.6 leaves 0.1, tinted; 0.8 leaves 0.3, past 0.25,
    // plain.
    const float m = std::fmod(t, slice);
    setTinted(m <= slice / 2);
}

void EffFlash::stop() {
    if (auto* node = dynamic_cast<lune::Node*>(target_)) {
        EffUtil::setColorMatrixColorView(node, color_, false);
        // Removing the tint clears only the tint's own record, so the matrix text is still there
        // to apply again.
        const JsonObject* j = EffUtil::recordedEffects(node);
        if (j && j->value.isObject()) {
            const std::string matrix = j->value.get("colorMatrix", "").asString();
            if (!matrix.empty())
                EffUtil::setColorMatrixFilterView(node, "colorMatrix", j->value.get("colorMatrixStr", "").asString(), true);
        }
    }
    state_ = 0;
    lune::IntervalAction::stop();
}

EffFlash* EffFlash::clone() const { return create(duration(), blinks_, color_); }
EffFlash* EffFlash::reverse() const { return create(duration(), blinks_, color_); }
