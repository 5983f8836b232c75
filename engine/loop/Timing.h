// Shared time comparisons of the scheduler and the actions.
#pragma once

#include <cmath>

namespace lune::timing {

// Frame times are floats; their sums land a hair below or above round marks (15 × 2/30 may give
// 0.99999994). A mark this close counts as reached, so a 1 s delay ends on the frame that brings
// the clock to 1 s and not one frame later. Far below any real frame time.
inline double tolerance(double mark) { return 1e-5 + 1e-6 * std::fabs(mark); }

inline bool reached(double elapsed, double mark) { return elapsed >= mark - tolerance(mark); }

// Durations this short are treated as zero (instant).
constexpr double kZeroDuration = 1e-6;

}  // namespace lune::timing
