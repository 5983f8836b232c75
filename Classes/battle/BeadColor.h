// Bead colours and the weighted draw of a new bead's colour, shared by the battle manager (the
// configured weights per grid size) and a level (its own weights).
#pragma once

#include <cstdlib>

namespace bead {

enum Color : int { kRed = 1, kBlue = 2, kGreen = 3, kYellow = 4, kHealing = 5 };

// r in [0, 1) as the game draws it: lrand48() scaled by 2^-31, in single precision.
inline float drawUnit() { return static_cast<float>(lrand48()) * (1.0f / 2147483648.0f); }

// a = integer part of r x total; the weights are added in the order healing, red, green, blue and
// the colour of the first at which the running sum exceeds a wins; yellow when none does (its own
// weight is never compared).
inline int colorForDraw(float r, int total, int healing, int red, int green, int blue) {
    const long long a = static_cast<long long>(r * static_cast<float>(total));
    long long sum = 0;
    const int weights[4] = {healing, red, green, blue};
    const int colors[4] = {kHealing, kRed, kGreen, kBlue};
    for (int i = 0; i < 4; ++i) {
        sum += weights[i];
        if (sum > a) return colors[i];
    }
    return kYellow;
}

}  // namespace bead
