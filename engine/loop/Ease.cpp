/*
 * Evaluates easing curves as stateless functions of normalised time. easeValue settles the exact
 * endpoints and the period first, then switches on the kind to a closed form or a helper.
 * reversedEase maps kinds to kinds and computes no values.
 */
#include "engine/loop/Ease.h"

#include <cmath>

namespace lune {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kBackOvershoot = 1.70158f;

// Four parabolas share the factor 7.5625 = 2.75², so the first reaches 1 at t = 1/2.75. Each later
// one is centred on its own lowest point and raised so that its edges meet at 1: t = 0.5 gives
// 7.5625 × 0.0455² + 0.75 ≈ 0.766.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float elasticIn(float t, float p) {
    // A quarter period of phase puts the sine at -1 when t is 1, so the negated product ends on 1.
    const float s = p / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / p);
}

float elasticOut(float t, float p) {
    const float s = p / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
}

}  // namespace

float easeValue(EaseKind kind, float t, float period) {
    // The closed forms below are only approximately 0 and 1 at the ends in float arithmetic.
    if (t == 0.0f || t == 1.0f) return t;
    // The period is a divisor below, so zero must not get through; NaN fails the comparison too
    // and takes the default.
    const float p = period > 0 ? period : kDefaultElasticPeriod;
    switch (kind) {
        case EaseKind::ExponentialIn: return std::pow(2.0f, 10 * (t - 1));
        case EaseKind::ExponentialOut: return 1 - std::pow(2.0f, -10 * t);
        case EaseKind::ExponentialInOut:
            if (t < 0.5f) return 0.5f * std::pow(2.0f, 10 * (2 * t - 1));
            return 0.5f * (2 - std::pow(2.0f, -10 * (2 * t - 1)));
        case EaseKind::SineIn: return 1 - std::cos(t * kPi / 2);
        case EaseKind::SineOut: return std::sin(t * kPi / 2);
        case EaseKind::SineInOut: return -0.5f * (std::cos(kPi * t) - 1);
        case EaseKind::ElasticIn: return elasticIn(t, p);
        case EaseKind::ElasticOut: return elasticOut(t, p);
        case EaseKind::ElasticInOut: {
            // Each half is an elastic curve squeezed into half the time.
            const float u = 2 * t - 1;
            // Both halves give 0.5 at u = 0, where the sine is -1, so the curve has no jump in the
            // middle.
            const float s = p / 4;
            if (u < 0) return -0.5f * std::pow(2.0f, 10 * u) * std::sin((u - s) * 2 * kPi / p);
            return std::pow(2.0f, -10 * u) * std::sin((u - s) * 2 * kPi / p) * 0.5f + 1;
        }
        case EaseKind::BackIn: {
            const float s = kBackOvershoot;
            // Dips below 0 before rising: t = 0.5 gives 0.25 × (1.351 - 1.702) ≈ -0.088.
            return t * t * ((s + 1) * t - s);
        }
        case EaseKind::BackOut: {
            const float s = kBackOvershoot;
            const float u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        case EaseKind::BackInOut: {
            const float s = kBackOvershoot * 1.525f;
            float u = 2 * t;
            if (u < 1) return (u * u * ((s + 1) * u - s)) / 2;
            // Now u runs from -1 to 0, which mirrors the first half and lands on 1.
            u -= 2;
            return (u * u * ((s + 1) * u + s)) / 2 + 1;
        }
        case EaseKind::BounceIn: return 1 - bounceOut(1 - t);
        case EaseKind::BounceOut: return bounceOut(t);
        case EaseKind::BounceInOut:
            if (t < 0.5f) return (1 - bounceOut(1 - 2 * t)) * 0.5f;
            return bounceOut(2 * t - 1) * 0.5f + 0.5f;
    }
    return t;
}

EaseKind reversedEase(EaseKind kind) {
    switch (kind) {
        case EaseKind::ExponentialIn: return EaseKind::ExponentialOut;
        case EaseKind::ExponentialOut: return EaseKind::ExponentialIn;
        case EaseKind::SineIn: return EaseKind::SineOut;
        case EaseKind::SineOut: return EaseKind::SineIn;
        case EaseKind::ElasticIn: return EaseKind::ElasticOut;
        case EaseKind::ElasticOut: return EaseKind::ElasticIn;
        case EaseKind::BackIn: return EaseKind::BackOut;
        case EaseKind::BackOut: return EaseKind::BackIn;
        case EaseKind::BounceIn: return EaseKind::BounceOut;
        case EaseKind::BounceOut: return EaseKind::BounceIn;
        // In-out curves are their own mirror, 1 - f(1 - t) = f(t), so they map to themselves.
        default: return kind;
    }
}

}  // namespace lune
