// The action manager alone: one update of 2000 targets, each running a move-and-fade sequence
// (repeated forever so every frame does the same work). Time is per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchFigures.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/loop/ActionManager.h"
#include "engine/loop/ActionTarget.h"
#include "engine/loop/Actions.h"

namespace {

using namespace lune;

// The smallest target the actions can drive. Position and opacity are stored because the measured
// sequence changes them; the other properties return constants and ignore writes, which keeps
// scene work out of the timing.
class Plain final : public ActionTarget {
public:
    Point position() const override { return pos_; }
    void setPosition(Point p) override { pos_ = p; }
    float scaleX() const override { return 1; }
    float scaleY() const override { return 1; }
    void setScaleX(float) override {}
    void setScaleY(float) override {}
    float rotation() const override { return 0; }
    void setRotation(float) override {}
    uint8_t opacity() const override { return alpha_; }
    void setOpacity(uint8_t o) override { alpha_ = o; }
    Rgb color() const override { return {}; }
    void setColor(Rgb) override {}
    bool isVisible() const override { return true; }
    void setVisible(bool) override {}
    void removeFromParent(bool) override {}

private:
    Point pos_;
    uint8_t alpha_ = 255;
};

void BM_ActionManagerUpdate(benchmark::State& state) {
    ActionManager manager;
    std::vector<Plain*> targets;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto* t = new Plain();
        t->setPosition({static_cast<float>(i % 640), static_cast<float>(i % 960)});
        targets.push_back(t);
        // The second leg undoes the first: the target moves by (30, 40) and back while its opacity
        // goes to 40 and then 255. A lap lasts one second, or 30 updates, and positions do not
        // drift however long the benchmark runs.
        auto* leg = act::sequence({act::spawn({act::moveBy(0.5f, {30, 40}), act::fadeTo(0.5f, 40)}),
                                   act::spawn({act::moveBy(0.5f, {-30, -40}), act::fadeTo(0.5f, 255)})});
        manager.addAction(act::forever(leg), t, false);
    }
    // Drops the references left by building the actions, so that this cleanup is not part of the
    // timed updates.
    AutoreleasePool::current().drain();
    for (auto _ : state) manager.update(1.0f / 30.0f);
    state.counters["frame_us"] = bench::usPerIteration();
    // The manager is emptied first, so it has no action left on a target when the targets are
    // released.
    manager.reset();
    for (Plain* t : targets) t->release();
}

}  // namespace

// Two sizes, ten times apart, show whether the cost grows in step with the number of targets.
BENCHMARK(BM_ActionManagerUpdate)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
