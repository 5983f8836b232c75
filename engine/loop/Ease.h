// Ease curves: maps of normalised time. Every curve gives exactly 0 at 0 and 1 at 1; elastic and
// back curves leave [0, 1] in between.
#pragma once

namespace lune {

enum class EaseKind {
    ExponentialIn, ExponentialOut, ExponentialInOut,
    SineIn, SineOut, SineInOut,
    ElasticIn, ElasticOut, ElasticInOut,
    BackIn, BackOut, BackInOut,
    BounceIn, BounceOut, BounceInOut,
};

// The elastic curves' default period.
constexpr float kDefaultElasticPeriod = 0.3f;

// The curve's value at t; `period` is used by the elastic curves only (values <= 0 mean the default).
float easeValue(EaseKind kind, float t, float period = kDefaultElasticPeriod);

// The curve that plays this one backwards in time: in and out swap, in-out stays.
EaseKind reversedEase(EaseKind kind);

}  // namespace lune
