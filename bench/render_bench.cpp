// One 640 x 960 frame drawn by the software renderer: 300 sprites of 96 x 64 (three layers of
// overdraw on average), textures with transparent corners and soft edges, on one core. Time is
// per frame (clear + visit + draw). Variants: sprites at whole-pixel positions (the unscaled
// axis-aligned path), and turned and scaled sprites (the general sampler). For scale, the cost
// of one full-screen alpha blend is measured too.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "bench/BenchFigures.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/render/Pixel.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace lune;

constexpr int kW = 640, kH = 960, kSprites = 300, kSpriteW = 96, kSpriteH = 64;

// A rounded card: opaque inside, a 3-texel soft edge, transparent corners (about 10 % of texels).
Texture* cardTexture(uint8_t r, uint8_t g, uint8_t b) {
    Image img(kSpriteW, kSpriteH);
    const float rad = 14;
    for (int y = 0; y < kSpriteH; ++y)
        for (int x = 0; x < kSpriteW; ++x) {
            const float cx = std::clamp(float(x) + 0.5f, rad, kSpriteW - rad), cy = std::clamp(float(y) + 0.5f, rad, kSpriteH - rad);
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            const float a = std::clamp((rad - d) / 3.0f, 0.0f, 1.0f);
            img.setColor(x, y, Rgba(uint8_t(r ^ (x & 16)), g, uint8_t(b ^ (y & 8)), uint8_t(std::lround(a * 255))));
        }
    return Texture::create(std::move(img));
}

Scene* spriteScene(bool transformed) {
    std::srand(7);
    Scene* scene = Scene::create();
    Texture* textures[3] = {cardTexture(220, 80, 40), cardTexture(40, 200, 90), cardTexture(60, 90, 230)};
    for (int i = 0; i < kSprites; ++i) {
        Sprite* s = Sprite::createWithTexture(textures[i % 3]);
        s->setAnchorPoint(Point(0, 0));
        s->setPosition(float(std::rand() % (kW - kSpriteW)), float(std::rand() % (kH - kSpriteH)));
        if (transformed) {
            s->setAnchorPoint(Point(0.5f, 0.5f));
            s->setPosition(s->position() + Point(kSpriteW / 2.0f, kSpriteH / 2.0f));
            s->setRotation(float(std::rand() % 360));
            s->setScale(0.8f + 0.4f * float(std::rand() % 100) / 100.0f);
        }
        if (i % 10 == 0) s->setOpacity(160);
        scene->addChild(s);
    }
    return scene;
}

void drawFrames(benchmark::State& state, bool transformed) {
    Scene* scene = spriteScene(transformed);
    scene->retain();
    AutoreleasePool::current().drain();
    Renderer r(kW, kH);
    const Affine designToFrame{1, 0, 0, -1, 0, float(kH)};
    for (auto _ : state) {
        r.clear(Rgba(0, 0, 0, 255));
        scene->visit(&r, designToFrame);
        benchmark::DoNotOptimize(r.target().data());
    }
    state.counters["overdraw"] = double(r.stats().pixels) / double(state.iterations()) / double(kW * kH);
    state.counters["frame_ms"] = bench::msPerIteration();
    if (!transformed) state.counters["goal_frame_ms"] = bench::fixed(6);
    scene->release();
}

void BM_Frame300Sprites(benchmark::State& state) { drawFrames(state, false); }
void BM_Frame300SpritesTurnedAndScaled(benchmark::State& state) { drawFrames(state, true); }

void BM_FullScreenAlphaBlend(benchmark::State& state) {
    Image half(kW, kH, px::premultiply(Rgba(200, 100, 50, 128)));
    Renderer r(kW, kH);
    for (auto _ : state) {
        r.drawTexture(half, Rect(0, 0, kW, kH), Affine(), Rgba(), BlendFunc::normal());
        benchmark::DoNotOptimize(r.target().data());
    }
}

BENCHMARK(BM_Frame300Sprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame300SpritesTurnedAndScaled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullScreenAlphaBlend)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
