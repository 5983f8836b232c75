// The scene graph's own share of a frame: visiting a tree of 2000 nodes (headless, so only the
// transforms and visit orders are worked out), and the setters actions call on every node.
#include <benchmark/benchmark.h>

#include "bench/BenchFigures.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/loop/Loop.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"

namespace {

using namespace lune;

// Both singletons are reset first, so a run starts without the scene or scheduled work of the
// benchmark before it. The caller gets a borrowed pointer: the stage keeps the scene alive past
// the drain below, so it must not be used after the stage is reset.
Scene* buildScene(int count) {
    Loop::instance().reset();
    Stage& stage = Stage::instance();
    stage.reset();
    stage.viewport().setFrameSize({640, 960});
    stage.viewport().setDesignResolution({640, 960}, FitPolicy::ShowAll);
    Scene* scene = Scene::create();
    stage.runScene(scene);
    // A few layers, as the game has, with the nodes spread over them.
    Layer* layers[4];
    for (Layer*& l : layers) {
        l = Layer::create();
        l->setCascadeOpacityEnabled(true);
        scene->addChild(l);
    }
    // Neighbours in creation order go to different layers, and z runs from -3 to 3 out of order.
    // Layer 0 receives nodes 0, 4, 8 and 12 with z -3, 1, -2 and 2, so child order differs from
    // visit order.
    for (int i = 0; i < count; ++i) {
        Node* n = Node::create();
        n->setPosition(static_cast<float>(i % 640), static_cast<float>(i % 960));
        n->setContentSize({32, 32});
        n->setAnchorPoint({0.5f, 0.5f});
        layers[i % 4]->addChild(n, i % 7 - 3);
    }
    // Emptied here so that references left from building are not dropped inside a timed loop.
    AutoreleasePool::current().drain();
    return scene;
}

void BM_VisitHeadless(benchmark::State& state) {
    Scene* scene = buildScene(static_cast<int>(state.range(0)));
    const Affine toFrame = Stage::instance().viewport().designToFrame();
    for (auto _ : state) {
        scene->visit(nullptr, toFrame);
    }
    state.counters["visit_us"] = bench::usPerIteration();
    Stage::instance().reset();
    Loop::instance().reset();
}

void BM_MoveFadeAndVisit(benchmark::State& state) {
    Scene* scene = buildScene(static_cast<int>(state.range(0)));
    const Affine toFrame = Stage::instance().viewport().designToFrame();
    float t = 0;
    for (auto _ : state) {
        // Nodes step right for 40 iterations (t up to 10), then left for 41, until t reaches 20.25
        // and restarts. The opacity is the whole part of t, so it changes on every fourth
        // iteration, while the position changes on each one.
        t += 0.25f;
        for (Node* layer : scene->children()) {
            for (Node* n : layer->children()) {
                n->setPosition(n->position() + Point(t > 10 ? -1.0f : 1.0f, 0.5f));
                n->setOpacity(static_cast<uint8_t>(static_cast<int>(t) & 0xff));
            }
        }
        if (t > 20) t = 0;
        scene->visit(nullptr, toFrame);
    }
    state.counters["frame_us"] = bench::usPerIteration();
    Stage::instance().reset();
    Loop::instance().reset();
}

}  // namespace

BENCHMARK(BM_VisitHeadless)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveFadeAndVisit)->Arg(2000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
