// The battle on screen: one frame of a battle against the computer at 640x960 with the HUD, a chain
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
#include "engine/render/Image.h"
#include "engine/resources/FileUtils.h"
#include "engine/scene/Stage.h"

namespace {

using namespace lune;

// Stand-in pictures for what the HUD's layout and the chain's lines name.
void writeArt(const std::string& root) {
    auto picture = [&](const std::string& name, int w, int h, uint32_t argb) {
        FileUtils::instance().createDirectory((root + name).substr(0, (root + name).find_last_of('/')));
        Image(w, h, argb).savePng(root + name);
    };
    picture("ui/common/fight_blood_1_1.png", 466, 18, 0xffc82828u);
    picture("ui/common/fight_blood_1_2.png", 470, 22, 0xff3c3246u);
    picture("ui/common/fight_blood_2_1.png", 290, 30, 0xff50c8dcu);
    picture("ui/common/fight_power_1.png", 80, 14, 0xffe6be3cu);
    picture("ui/common/fight_power_2.png", 80, 14, 0xff3c3246u);
    picture("ui/common/btn_2.png", 90, 50, 0xff5a468cu);
    picture("ui/common/btn_2_down.png", 90, 50, 0xff3c2d64u);
    picture("ui/common/icon_baoxiang_1.png", 30, 30, 0xffa06428u);
    picture("ui/common/icon_goldMoney.png", 30, 30, 0xffe6be3cu);
    const char* pieces[] = {"lianjiexian_hong", "lianjiexian_lan", "lianjiexian_lv", "lianjiexian_jin", "lianjiexian_xin",
                            "lianjiexian_hui"};
    const char* markers[] = {"lianjiefangshi_hong", "lianjiefangshi_lan", "lianjiefangshi_lv", "lianjiefangshi_huang",
                             "lianjiefangshi_fen", "linkPoint"};
    for (int sheet = 0; sheet < 2; ++sheet) {
        const int w = sheet == 0 ? 100 : 30, h = sheet == 0 ? 16 : 30;
        std::string plist = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>\n";
        for (int i = 0; i < 6; ++i) {
            const std::string n = std::string(sheet == 0 ? pieces[i] : markers[i]) + (sheet == 1 && i == 5 ? ".png" : "_000.png");
            plist += "<key>" + n + "</key><dict><key>frame</key><string>{{" + std::to_string(i * w) + ",0},{" +
                     std::to_string(w) + "," + std::to_string(h) +
                     "}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key>"
                     "<string>{" + std::to_string(w) + "," + std::to_string(h) + "}</string></dict>\n";
        }
        const std::string base = std::string("ui/common/package/battel_line") + char('0' + sheet);
        plist += "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
                 "<string>battel_line" + std::string(1, char('0' + sheet)) + ".png</string></dict></dict></plist>\n";
        picture(base + ".png", w * 6, h, 0xffd0a040u);
        FileUtils::instance().writeFile(root + base + ".plist", plist);
    }
}

struct World {
    std::unique_ptr<AppDelegate> app;
    std::unique_ptr<PlatformView> view;
    int chain = 0;
};

World& world() {
    static World w;
    if (w.app) return w;
    setLogSink([](const std::string&) {});
    const std::string art = "/tmp/tamberlune_screen_bench/";
    writeArt(art);
    FileUtils::instance().setWritablePath(art + "writable/");
    FileUtils::instance().setSearchPaths({art, std::string(TAMBERLUNE_SOURCE_DIR) + "/Resources"});
    Loop::instance().setClock(ClockKind::Manual);
    w.view = openView(ViewKind::Headless, Size(640, 960), "bench");
    w.app = std::make_unique<AppDelegate>(20261224);
    w.app->onLaunchFinished();
    LuaManage::runMainScript(std::string(TAMBERLUNE_SOURCE_DIR) + "/tests/lua/battle_fixture.lua");
    FightManage::getInstance()->setIntValueDic("recordOperateType", FightManage::kOperateByHand, true);
    PlayerControl::getInstance()->setPlayerInfo();
    bool started = false;
    LuaManage::sharedHD(true)->cppCallLuaFun("Runner_startBattle", "%s%:%b", "1001", &started);
    FightLayer* layer = nullptr;
    for (int i = 0; i < 3000 && !layer; ++i) {
        FightLayer* l = FightLayer::getInstance(false);
        if (l && FightManage::getInstance()->getFightState() == FightManage::kStateInPlay && l->getActSide() == 1 &&
            l->getLinkState() == 0)
            layer = l;
        else
            w.view->run(1);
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
