// A whole three-wave automatic battle of the shipped game (its scripts, packed tables and generated
// art: the Dragon Castle, 101010106) through the battle layer.
// Without drawing the figure is game time divided by wall time ("game_per_wall", goal at least
// 1000 on one core); drawing every frame at 640x960 it is milliseconds per frame ("ms_per_frame",
// goal at most 4).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "Classes/app/AppDelegate.h"
#include "Classes/app/GameConfig.h"
#include "Classes/app/InstanceBasic.h"
#include "Classes/app/Manage.h"
#include "Classes/battle/FightRunner.h"
#include "Classes/script/LuaManage.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/loop/Loop.h"
#include "engine/platform/View.h"
#include "engine/resources/FileUtils.h"
#include "engine/scene/Stage.h"

namespace {

// The game launched as the desktop program launches it, quiet, with the shipped battle scripts.
struct Game {
    std::unique_ptr<AppDelegate> app;
    std::unique_ptr<lune::PlatformView> view;
    explicit Game(bool draw) {
        lune::setLogSink([](const std::string&) {});
        resetGameConfig();
        lune::Loop& loop = lune::Loop::instance();
        loop.reset();
        loop.setClock(lune::ClockKind::Manual);
        lune::Stage::instance().reset();
        lune::FileUtils& files = lune::FileUtils::instance();
        files.setWritablePath("/tmp/tamberlune-fight-bench/");
        files.setSearchPaths(
            {std::string(TAMBERLUNE_SOURCE_DIR) + "/Resources", TAMBERLUNE_GENERATED_DIR, TAMBERLUNE_CONTENT_DIR});
        if (draw) view = lune::openView(lune::ViewKind::Headless, {640, 960}, "bench");
        else lune::Stage::instance().viewport().setFrameSize({640, 960});
        app = std::make_unique<AppDelegate>(7);
        app->onLaunchFinished();
        LuaManage::runMainScript(std::string(TAMBERLUNE_SOURCE_DIR) + "/Resources/luaScript/runner.lua");
    }
    ~Game() {
        Manage::deleteGame();
        lune::Stage::instance().reset();
        app.reset();
        if (view) view->close();
        lune::AutoreleasePool::current().drain();
        InstanceBasic::destroyInstanceArr();
        lune::NotificationCenter::instance().reset();
        lune::Loop::instance().reset();
        lune::setLogSink(nullptr);
    }
};

void playBattles(benchmark::State& state, bool draw) {
    Game game(draw);
    double gameSeconds = 0, wallSeconds = 0;
    long long frames = 0;
    int unfinished = 0;
    for (auto _ : state) {
        srand48(7);
        FightRunner::Options o;
        o.level = "101010106";
        o.autoPlay = true;
        if (game.view) o.stepFrame = [&game](float) { game.view->run(1); };
        FightRunner::Summary s;
        std::string reason;
        const auto start = std::chrono::steady_clock::now();
        if (FightRunner::run(o, s, reason) != FightRunner::kEnded) ++unfinished;
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        gameSeconds += s.gameSeconds;
        frames += s.frames;
    }
    if (unfinished > 0) state.SkipWithError("a battle did not end");
    state.counters["game_per_wall"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
    state.counters["ms_per_frame"] = frames > 0 ? wallSeconds * 1000.0 / static_cast<double>(frames) : 0;
    state.counters["frames_per_battle"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}

void BM_ThreeWaveAutoBattleNoDrawing(benchmark::State& state) { playBattles(state, false); }
void BM_ThreeWaveAutoBattleDrawingEveryFrame(benchmark::State& state) { playBattles(state, true); }

}  // namespace

BENCHMARK(BM_ThreeWaveAutoBattleNoDrawing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreeWaveAutoBattleDrawingEveryFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
