// The figure each benchmark is judged by, as a counter, so that every output format (console, JSON,
// CSV) and every aggregate of repetitions carries it, beside the goal where one is set.
#pragma once

#include <benchmark/benchmark.h>

namespace bench {

// Milliseconds (or microseconds) of the benchmark's own time per iteration: a frame, a tree, a call.
inline benchmark::Counter msPerIteration() {
    return benchmark::Counter(1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
inline benchmark::Counter usPerIteration() {
    return benchmark::Counter(1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// A fixed figure, such as the goal the measured one is held against.
inline benchmark::Counter fixed(double value) { return benchmark::Counter(value); }

}  // namespace bench
