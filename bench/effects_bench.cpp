// Role and effect animation: one frame update of 100 role sprites looping 12-fps frame
// animations plus 50 one-shot effects (each replaced by a new one when it ends), with frame
// callbacks to a counting target; and drawing a full-screen sprite under the colour-matrix
// program against the standard program.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/BenchFigures.h"
#include "Classes/effects/EffBase.h"
#include "Classes/effects/EffUtil.h"
#include "Classes/effects/SpriteBase.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/loop/Loop.h"
#include "engine/render/Pixel.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"

namespace {

using namespace lune;

// Frames "<seq>/0000" ... cut from one texture.
void addSequence(Texture* sheet, const std::string& seq, int count, int w, int h) {
    for (int i = 0; i < count; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "/%04d", i);
        SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(sheet, Rect(float(i * w), 0, float(w), float(h))),
                                                    seq + buf);
    }
}

class Counter : public Object {
public:
    void onFrame(const std::string&, int, int) { ++frames; }
    void onComplete(const std::string&, int, int) { ++completes; }
    void onEffectEnd(Node*) { ++effectsEnded; }
    long frames = 0, completes = 0, effectsEnded = 0;
};

struct World {
    Scene* scene = nullptr;
    Layer* effects = nullptr;
    Counter* counter = nullptr;
};

void spawnEffect(World* w, int i);

// Ends as a one-shot does, and puts a fresh effect in its place.
class Respawner : public Counter {
public:
    World* world = nullptr;
    void ended(Node* effect) {
        ++effectsEnded;
        spawnEffect(world, static_cast<int>(effect->position().x) % 50);
    }
};

void spawnEffect(World* w, int i) {
    auto* r = static_cast<Respawner*>(w->counter);
    EffBase::creatEffView("swf_hit", w->effects, Point(float(i), float(100 + i)), 1, 12, false, true, false, r,
                          &Respawner::ended);
}

World build() {
    Loop::instance().reset();
    Loop::instance().setFrameInterval(1.0f / 30);
    Stage& stage = Stage::instance();
    stage.reset();
    stage.viewport().setFrameSize({640, 960});
    stage.viewport().setDesignResolution({640, 960}, FitPolicy::ShowAll);
    SpriteFrameCache::instance().removeAllSpriteFrames();
    Texture* sheet = Texture::create(Image(64 * 8, 64, px::premultiply(Rgba(200, 100, 50, 255))));
    addSequence(sheet, "r1_standby", 8, 64, 64);
    addSequence(sheet, "swf_hit", 6, 64, 64);

    World w;
    w.scene = Scene::create();
    stage.runScene(w.scene);
    auto* counter = new Respawner();
    counter->world = &w;
    w.counter = counter;
    Layer* roles = Layer::create();
    w.effects = Layer::create();
    w.scene->addChild(roles);
    w.scene->addChild(w.effects);
    for (int i = 0; i < 100; ++i) {
        SpriteBase* s = SpriteBase::create();
        s->setRoleName("r1");
        s->setAnimaType(1);  // no script host here: the record would say 1
        s->setMyFrameEventCallFunc(counter, &Counter::onFrame);
        s->setMyCompleteEventCallFunc(counter, &Counter::onComplete);
        s->setPosition(float(i % 10) * 64, float(i / 10) * 90);
        roles->addChild(s);
        s->gotoAndStop("standby", 1 + i % 8, true);
    }
    return w;
}

void BM_RolesAndEffectsFrame(benchmark::State& state) {
    World w = build();
    World* wp = &w;
    static_cast<Respawner*>(w.counter)->world = wp;
    for (int i = 0; i < 50; ++i) spawnEffect(wp, i);
    AutoreleasePool::current().drain();
    Loop::instance().stepFrames(30);  // everything running
    const long frames0 = w.counter->frames, ended0 = w.counter->effectsEnded;
    for (auto _ : state) Loop::instance().step(1.0f / 30);
    state.counters["frame_ms"] = bench::msPerIteration();
    state.counters["goal_frame_ms"] = bench::fixed(0.2);
    state.counters["frame_reports_per_frame"] =
        benchmark::Counter(double(w.counter->frames - frames0) / double(state.iterations()));
    state.counters["effects_ended_per_frame"] =
        benchmark::Counter(double(w.counter->effectsEnded - ended0) / double(state.iterations()));
    Stage::instance().reset();
    Loop::instance().reset();
    AutoreleasePool::current().drain();
    w.counter->release();
    SpriteFrameCache::instance().removeAllSpriteFrames();
}
BENCHMARK(BM_RolesAndEffectsFrame)->Unit(benchmark::kMillisecond);

// A full-screen opaque picture, 640 x 960, as a sprite centred on the screen.
Sprite* fullScreenSprite() {
    Image img(640, 960);
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 640; ++x) img.setColor(x, y, Rgba(uint8_t(x), uint8_t(y), uint8_t(x ^ y), 255));
    Sprite* s = Sprite::createWithTexture(Texture::create(img));
    s->retain();
    s->setPosition(320, 480);
    return s;
}

const char* const kFullScreenMatrix = "0.3,0.6,0.1,0,0,0.3,0.6,0.1,0,0,0.3,0.6,0.1,0,20,0,0,0,1,0";
const Affine kToFrame{1, 0, 0, -1, 0, 960};

// Full-screen sprite: arg 0 the standard program, 1 the colour-matrix program.
void BM_DrawFullScreenSprite(benchmark::State& state) {
    Sprite* s = fullScreenSprite();
    if (state.range(0) == 1) EffUtil::setColorMatrixFilterView(s, "m", kFullScreenMatrix, true);
    Renderer r(640, 960);
    for (auto _ : state) {
        s->visit(&r, kToFrame);
        benchmark::DoNotOptimize(r.target().data());
    }
    state.SetLabel(state.range(0) == 1 ? "colour matrix" : "standard");
    state.counters["Mpixels/s"] =
        benchmark::Counter(640.0 * 960.0 * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    s->release();
    AutoreleasePool::current().drain();
}
BENCHMARK(BM_DrawFullScreenSprite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The figure itself: the same sprite drawn under both programs in turn within each iteration, so
// whatever else the machine does weighs on both alike; "ratio" is matrix time over standard time.
// Arg 0: 256-bit vectors where the processor has them; 1: 128-bit vectors only; 2: 256-bit vectors,
// the shaded span blended from a scratch row instead of written straight into the target (the way
// before opaque spans were shaded in place).
void BM_ColourMatrixCostRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const bool wideBefore = EffUtil::setWideSpansEnabled(state.range(0) != 1);
    Sprite* plain = fullScreenSprite();
    Sprite* matrix = fullScreenSprite();
    EffUtil::setColorMatrixFilterView(matrix, "m", kFullScreenMatrix, true);
    Renderer r(640, 960);
    r.setDirectShadingEnabled(state.range(0) != 2);
    double plainSeconds = 0, matrixSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        plain->visit(&r, kToFrame);
        benchmark::DoNotOptimize(r.target().data());
        const auto t1 = Clock::now();
        matrix->visit(&r, kToFrame);
        benchmark::DoNotOptimize(r.target().data());
        const auto t2 = Clock::now();
        plainSeconds += std::chrono::duration<double>(t1 - t0).count();
        matrixSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["standard_ms"] = benchmark::Counter(plainSeconds * 1e3 / n);
    state.counters["matrix_ms"] = benchmark::Counter(matrixSeconds * 1e3 / n);
    state.counters["ratio"] = benchmark::Counter(plainSeconds > 0 ? matrixSeconds / plainSeconds : 0);
    state.counters["goal_ratio"] = bench::fixed(2);
    state.SetLabel(state.range(0) == 0 ? "widest vectors" : state.range(0) == 1 ? "128-bit vectors" : "widest vectors, blended from scratch");
    EffUtil::setWideSpansEnabled(wideBefore);
    plain->release();
    matrix->release();
    AutoreleasePool::current().drain();
}
BENCHMARK(BM_ColourMatrixCostRatio)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
