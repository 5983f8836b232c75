// One frame step of a scene of 2000 nodes, each running a move-and-fade sequence (repeated forever so
// every frame does the same work). The Time column is the cost of one frame; the goal is at most 300 us.
#include <benchmark/benchmark.h>

#include "bench/BenchFigures.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/loop/Actions.h"
#include "engine/loop/Loop.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"

namespace {

void BM_FrameStep2000MovingFadingNodes(benchmark::State& state) {
    using namespace lune;
    Loop& loop = Loop::instance();
    loop.reset();
    loop.setClock(ClockKind::Manual);
    Stage& stage = Stage::instance();
    stage.reset();
    stage.viewport().setFrameSize({640, 960});
    stage.viewport().setDesignResolution({640, 960}, FitPolicy::ShowAll);
    Scene* scene = Scene::create();
    stage.runScene(scene);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        Node* n = Node::create();
        n->setPosition(static_cast<float>(i % 640), static_cast<float>(i % 960));
        scene->addChild(n, i % 7);
        auto* leg = act::sequence({act::spawn({act::moveBy(0.5f, {30, 40}), act::fadeTo(0.5f, 40)}),
                                   act::spawn({act::moveBy(0.5f, {-30, -40}), act::fadeTo(0.5f, 255)})});
        n->runAction(act::forever(leg));
    }
    loop.stepFrames(3);  // settle: first-frame start-up work is not what we measure
    for (auto _ : state) {
        loop.step(1.0f / 30.0f);
    }
    state.counters["frame_us"] = bench::usPerIteration();
    state.counters["goal_frame_us"] = bench::fixed(300);
    stage.reset();
    loop.reset();
    AutoreleasePool::current().drain();
}

}  // namespace

BENCHMARK(BM_FrameStep2000MovingFadingNodes)->Arg(2000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
