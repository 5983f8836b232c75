// One frame of armature playback: 100 armatures of 12 bones, each looping a 60-frame movement
// keyed every 5 frames at speed 2 (two movement frames per 1/30 s update), with a frame callback
// and a frame event. Time is per frame for all 100.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchFigures.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/render/Texture.h"
#include "engine/resources/SpriteFrameCache.h"

namespace {

using namespace lune;

// Describes the armature in memory: a tree of bones with two pictures each, and one looping
// movement that changes position, rotation, scale and picture, so playback has all of them to work
// out.
ArmatureFile benchArmature() {
    ArmatureFile file;
    ArmatureData& a = file.armatures.emplace_back();
    a.name = "bench_role";
    a.frameRate = 30;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "bone" + std::to_string(i);
        // The bones form a binary tree under bone0: bone5 hangs from bone2, since (5 - 1) / 2 is
        // 2. Parents have lower numbers, so they are added before their children.
        BoneData& b = a.addBone(name, i == 0 ? "" : "bone" + std::to_string((i - 1) / 2));
        b.addDisplay("bench/a.png").addDisplay("bench/b.png");
    }
    MovementData& m = a.addMovement("standby", 60, true);
    for (int i = 0; i < 12; ++i)
        for (int f = 0; f < 60; f += 5) {
            // Twelve keys for each of 12 bones make 144. The picture changes at every second key:
            // frames 0 and 5 show the first, 10 and 15 the second.
            BoneKeyFrame& k = m.addKey("bone" + std::to_string(i), f);
            k.position = Point(float(f % 7), float(i));
            k.rotation = float(f * 3);
            k.scaleX = 1 + 0.01f * float(f);
            k.display = (f / 10) % 2;
        }
    m.addEvent(30, "hit", "bone3");
    return file;
}

void BM_ArmatureFrame(benchmark::State& state) {
    Texture* t = Texture::createEmpty(8, 8);
    // Both frames are registered under the names the bones use before an armature is created.
    SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(t, Rect(0, 0, 4, 4)), "bench/a.png");
    SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(t, Rect(4, 4, 4, 4)), "bench/b.png");
    const std::string path = (std::filesystem::temp_directory_path() / "lune_armature_bench.ExportJson").string();
    // The description goes through a file so that the armature is loaded by the data manager's own
    // reader. The file can be deleted once it is loaded.
    writeArmatureFile(path, benchArmature());
    if (!ArmatureDataManager::instance().addArmatureFile(path)) {
        state.SkipWithError("cannot load the armature");
        return;
    }
    std::remove(path.c_str());
    long frames = 0;
    std::vector<Armature*> roles;
    for (int i = 0; i < 100; ++i) {
        Armature* a = Armature::create("bench_role");
        // This reference carries the armature past the pool drain below and is given back at the
        // end.
        a->retain();
        a->animation()->setSpeedScale(2);
        // Both callbacks only count, which keeps their own cost small while the calls themselves
        // are still measured.
        a->animation()->setFrameCallback([&frames](int) { ++frames; });
        a->animation()->setFrameEventCallback([&frames](const std::string&, const std::string&, int, int) { ++frames; });
        a->animation()->play("standby");
        // Staggered starts spread the frame event over the updates; without them all 100 armatures
        // would reach frame 30 together.
        a->animation()->gotoAndPlay(i % 60);
        roles.push_back(a);
    }
    AutoreleasePool::current().drain();
    for (auto _ : state) {
        for (Armature* a : roles) a->animation()->update(1.0f / 30);
    }
    state.counters["frame_us"] = bench::usPerIteration();
    benchmark::DoNotOptimize(frames);
    // The armatures go before the data they were built from is reset.
    for (Armature* a : roles) a->release();
    ArmatureDataManager::instance().reset();
}
BENCHMARK(BM_ArmatureFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
