// The battle on screen: one frame of the shipped game's first level at 640x960 with the HUD, a chain
// of three beads held under the finger (line pieces, looping markers, the chain's total) and the
// health bar's effects, updated and drawn. Reports ms_per_frame (goal: at most 4 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "Classes/app/AppDelegate.h"
#include "Classes/battle/FightLayer.h"
#include "Classes/battle/FightManage.h"
#include "Classes/battle/FightPlayerData.h"
#include "Classes/battle/UI_play.h"
#include "Classes/combat/Bead.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaManage.h"
#include "engine/core/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/loop/Loop.h"
#include "engine/platform/View.h"
#include "engine/resources/FileUtils.h"
#include "engine/scene/Stage.h"

namespace {

using namespace lune;

struct World {
    std::unique_ptr<AppDelegate> app;
    std::unique_ptr<PlatformView> view;
    int chain = 0;
};

World& world() {
    static World w;
    if (w.app) return w;
    setLogSink([](const std::string&) {});
    // The shipped game: its scripts, packed tables and generated art.
    FileUtils::instance().setWritablePath("/tmp/tamberlune_screen_bench/writable/");
    FileUtils::instance().setSearchPaths(
        {std::string(TAMBERLUNE_SOURCE_DIR) + "/Resources", TAMBERLUNE_GENERATED_DIR, TAMBERLUNE_CONTENT_DIR});
    Loop::instance().setClock(ClockKind::Manual);
    w.view = openView(ViewKind::Headless, Size(640, 960), "bench");
    w.app = std::make_unique<AppDelegate>(20261224);
    w.app->onLaunchFinished();
    LuaManage::runMainScript(std::string(TAMBERLUNE_SOURCE_DIR) + "/Resources/luaScript/runner.lua");
    FightManage::getInstance()->setIntValueDic("recordOperateType", FightManage::kOperateByHand, true);
    PlayerControl::getInstance()->setPlayerInfo();
    LuaManage::sharedHD(true)->callScriptFor<bool>("Runner_startBattle", "101010101");
    FightLayer* layer = nullptr;
    for (int i = 0; i < 3000 && !layer; ++i) {
        layer = FightLayer::awaitingPlayersChain();
        if (!layer) w.view->run(1);
    }
    if (!layer) return w;
    // A chain held under the finger: its lines, markers and total stay on screen.
    const FightPlayerData::BeadChain chain = layer->getFightPlayerData(1)->autoLinkLine();
    TouchDispatcher& touches = TouchDispatcher::instance();
    touches.touchBegan(layer->convertToWorldSpace(chain[0]->position()));
    for (std::size_t i = 1; i < chain.size() && i < 3; ++i) touches.touchMoved(layer->convertToWorldSpace(chain[i]->position()));
    w.chain = layer->getLinkArr()->count();
    w.view->run(30);
    return w;
}

void BM_BattleFrameWithHud(benchmark::State& state) {
    World& w = world();
    if (!UI_play::getInstance(false) || w.chain == 0) {
        state.SkipWithError("the battle did not reach the player's turn");
        return;
    }
    double seconds = 0;
    long frames = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        w.view->run(1);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++frames;
    }
    state.counters["ms_per_frame"] = benchmark::Counter(seconds * 1e3 / static_cast<double>(frames));
    state.counters["chain_beads"] = benchmark::Counter(w.chain);
}
BENCHMARK(BM_BattleFrameWithHud)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
