/*
 * Copying and reversing wrap a cloned or reversed inner action in the same curve, so a reversal
 * also starts slowly.
 */
#include "Classes/effects/GravityEase.h"

GravityEase* GravityEase::create(lune::FiniteTimeAction* inner) {
    if (!inner) return nullptr;
    return lune::autoreleased(new GravityEase(inner));
}

GravityEase* GravityEase::clone() const { return create(inner_ ? inner_->clone() : nullptr); }

GravityEase* GravityEase::reverse() const { return create(inner_ ? inner_->reverse() : nullptr); }
