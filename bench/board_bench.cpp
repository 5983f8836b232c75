// The battle board: a full opening fill of both grids of a player-versus-player battle (24 beads
// with their models, role pictures, shadows and info labels, the art in place), with the squads'
// roles made by the scripts' data table ("HeroDataModel_creatRoleModelByID") or kept from before;
// and the automatic chain on a full grid.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "Classes/app/GameConfig.h"
#include "Classes/app/LayerManage.h"
#include "Classes/battle/BattleBoard.h"
#include "Classes/battle/FightManage.h"
#include "Classes/battle/FightPlayerData.h"
#include "Classes/combat/Bead.h"
#include "Classes/models/BeadModel.h"
#include "Classes/models/ModelControl.h"
#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaManage.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/loop/Loop.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"

namespace {

using namespace lune;

// The smallest battle host: sub-layers, the two sides and the list of beads.
class BenchBoard : public Layer, public BattleBoard {
public:
    static BenchBoard* create() {
        auto* b = autoreleased(new BenchBoard());
        b->beads = LuaArray::create();
        b->beads->retain();
        b->autoSkills = LuaArray::create();
        b->autoSkills->retain();
        for (Node*& layer : b->layers) {
            layer = Layer::create();
            b->addChild(layer);
        }
        return b;
    }
    ~BenchBoard() override {
        beads->release();
        autoSkills->release();
        setSides(nullptr, nullptr);
    }
    void setSides(FightPlayerData* one, FightPlayerData* two) {
        assignRetained(sides[0], one);
        assignRetained(sides[1], two);
    }
    void clear() {
        for (Object* o : *beads->array()) static_cast<Node*>(o)->removeFromParent();
        beads->removeAllObjects();
        setSides(nullptr, nullptr);
    }
    FightPlayerData* getFightPlayerData(int camp) override { return sides[camp == 2 ? 1 : 0]; }
    BattleSide* getSide(int camp) override { return getFightPlayerData(camp); }
    Node* getSubLayer(SubLayer which) override { return layers[which]; }
    LuaArray* getAllBeadArr() override { return beads; }
    void addBead(Bead* bead, bool addToLayer) override {
        beads->addObject(bead);
        if (addToLayer) layers[kBeads]->addChild(bead, bead->getRow());
    }
    float getLayerScaleY() const override { return scaleY(); }
    void enemyAction() override {}
    void changeGrid(int) override {}
    void enemyRemoved(Bead*) override {}
    void friendBossChangeBodyFun() override {}
    Point getHudPoint(HudPlace) const override { return Point(); }
    void refreshDrops() override {}
    Node* getBattleNode() override { return this; }
    Bead* getTargetBead() const override { return nullptr; }
    Bead* getEnemyInSlot(int) const override { return nullptr; }
    int getChainLength() const override { return 0; }
    bool isGuideSquad() const override { return false; }
    bool isEnemyBuffPhase() const override { return false; }
    void deleteEnemy(Bead*) override {}
    void setHitNums(int, bool) override {}
    void setTotalHurt(int, bool) override {}
    void shakeSceen() override {}
    void showBishaBg() override {}
    void removeBishaBg() override {}
    LuaArray* getAutoSkillArr() const override { return autoSkills; }
    int getLinkState() const override { return 0; }
    void setTipOpen(bool) override {}

    FightPlayerData* sides[2] = {};
    Node* layers[7] = {};
    LuaArray* beads = nullptr;
    LuaArray* autoSkills = nullptr;
};

struct World {
    BenchBoard* board = nullptr;
    LuaArray* squads[2] = {};
};

// The art the board reads, as the game ships it: the base picture, a number font for the labels,
// and sprite frames for shadows, job icons and the heroes' pictures.
void writeArt() {
    // The pictures and fonts are written to disk because the board looks them up by file name; the
    // sprite frames are put straight into the cache.
    const std::string root = "/tmp/tamberlune_board_bench/";
    FileUtils::instance().createDirectory(root + "ui/common");
    FileUtils::instance().createDirectory(root + "font");
    Image(4, 4, 0x80000000u).savePng(root + "ui/common/alphaBlack.png");
    Image(64, 8, 0xffffffffu).savePng(root + "font/nums.png");
    std::string fnt = "info face=\"nums\" size=8\ncommon lineHeight=8 base=7 scaleW=64 scaleH=8 pages=1\n"
                      "page id=0 file=\"nums.png\"\nchars count=12\n";
    const std::string glyphs = "0123456789x.";
    // Glyphs sit 5 pixels apart in the order of the string: the last, the point, starts at 55 and
    // ends at 60, within the sheet's width of 64.
    for (std::size_t g = 0; g < glyphs.size(); ++g)
        fnt += "char id=" + std::to_string(int(glyphs[g])) + " x=" + std::to_string(g * 5) +
               " y=0 width=5 height=8 xoffset=0 yoffset=0 xadvance=6 page=0 chnl=15\n";
    for (const char* name : {"font_fight_2", "font_uiNums", "font_fight_2_0", "font_fight_2_1", "font_fight_2_2",
                             "font_fight_2_3", "font_fight_2_6"})
        FileUtils::instance().writeFile(root + "font/" + name + ".fnt", fnt);
    FileUtils::instance().setSearchPaths({root});
    // All the names share one region of a single plain sheet, so every lookup succeeds with just
    // one texture behind it.
    Texture* sheet = Texture::create(Image(64, 64, 0xff808080u));
    for (const char* name : {"di_hong.png", "di_lan.png", "di_lv.png", "di_huang.png", "di_xue.png", "cut.png", "stab.png",
                             "strike.png", "bow.png", "magic.png", "bing.png", "bench_1.png", "bench_2.png",
                             "bench_3.png", "bench_4.png"})
        SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(sheet, Rect(0, 0, 40, 40)), name);
}

// Builds the stage, scripts, battle settings and board on the first call and returns the same
// world afterwards. Both benchmarks share it, so each must leave the board cleared for the next,
// and the setup cost stays out of the timed loops.
World& world() {
    static World w;
    if (w.board) return w;
    // Log lines are discarded so that writing them does not count in the timings.
    setLogSink([](const std::string&) {});
    writeArt();
    // A fixed seed makes the random sequence the same in each run, which keeps results comparable.
    srand48(20261224);
    Stage::instance().viewport().setFrameSize(Size(640, 960));
    Stage::instance().viewport().setDesignResolution(Size(640, 960), FitPolicy::ShowAll);
    Scene* scene = Scene::create();
    Stage::instance().runScene(scene);
    // The layer stack is set up on the running scene before the board is put on its play layer.
    LayerManage::getInstance(true)->initLayer(scene);
    LuaManage* host = LuaManage::sharedHD(true);
    // The fixture has to run first, because the snippet below adds its heroes to the table it
    // defines.
    host->runScriptFile(std::string(TAMBERLUNE_SOURCE_DIR) + "/tests/lua/board_fixture.lua");
    // Heroes shown as still pictures; no role resource records.
    luaL_dostring(host->state(), R"(
        for i = 1, 4 do
            BoardFixture.heroes["bench_" .. i] = {"Bench", "bench_" .. i .. ".png", i, i, 1, 30 + i, 200, 2, 10}
        end
        function RoleResouseModel_getRoleResInfoByKey(role, key) return "" end
        function AudioEngine_playEffect(path) end
    )");
    FightManage* manage = FightManage::getInstance();
    manage->setEnterType(FightManage::kEnterPvp);
    // The setting names end in the number of cells, which is 12 for a 4 by 3 grid, so they follow
    // the grid constants if those change.
    const std::string c = std::to_string(GRID_HEIGHT * GRID_WIDTH);
    manage->setIntValueDic("allColroWeight_" + c, 100, true);
    manage->setIntValueDic("colorFen_" + c, 10, true);
    manage->setIntValueDic("colorHong_" + c, 25, true);
    manage->setIntValueDic("colorLv_" + c, 20, true);
    manage->setIntValueDic("colorLan_" + c, 25, true);
    w.board = BenchBoard::create();
    // The board outlives the pool drains in the benchmarks through this reference, which is kept
    // for the rest of the process.
    w.board->retain();
    LayerManage::getInstance(false)->playLayer->addChild(w.board);
    BattleBoard::setCurrent(w.board);
    return w;
}

// Twelve roles from the scripts' table.
LuaArray* scriptSquad() {
    LuaArray* roles = LuaArray::create();
    for (int i = 0; i < 12; ++i) {
        // Four heroes are repeated to fill twelve places, while roleIndex stays unique: for i = 5
        // the hero is bench_2 and the index is 6.
        RoleModel* r = ModelControl::creatRoleModelByID("bench_" + std::to_string(i % 4 + 1));
        r->setIntValueDic("roleIndex", i + 1, true);
        roles->addObject(r);
    }
    return roles;
}

// Creates both sides from their squads and fills their grids. The sides are handed to the board
// before either fill, so getFightPlayerData already answers for both camps, and the bead counter
// goes back to 0 so that each fill starts from the same state.
void fillBoth(World& w, LuaArray* one, LuaArray* two) {
    FightPlayerData* a = FightPlayerData::creatFightPlayerDataWithRoles(nullptr, one, 1);
    FightPlayerData* b = FightPlayerData::creatFightPlayerDataWithRoles(nullptr, two, 2);
    w.board->setSides(a, b);
    beginBeadNum = 0;
    a->initBead();
    b->initBead();
}

// Arg 1: the roles come from the scripts each time; 0: the same roles are kept.
void BM_FillBothGrids(benchmark::State& state) {
    World& w = world();
    const bool fromScripts = state.range(0) == 1;
    LuaArray* kept[2] = {scriptSquad(), scriptSquad()};
    // The pool is drained after every fill, so squads used again in the next iteration need a
    // reference of their own.
    kept[0]->retain();
    kept[1]->retain();
    double seconds = 0;
    long beads = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // The squads are made after the clock starts, so the argument 1 includes the calls into
        // the scripts and 0 leaves them out.
        LuaArray* one = fromScripts ? scriptSquad() : kept[0];
        LuaArray* two = fromScripts ? scriptSquad() : kept[1];
        fillBoth(w, one, two);
        const auto t1 = std::chrono::steady_clock::now();
        seconds += std::chrono::duration<double>(t1 - t0).count();
        beads += w.board->beads->count();
        // Cleanup is kept out of both measurements: the sum above is already closed, and the
        // library's timer is paused. The board is cleared before the drain so that objects with no
        // other owner are freed here and do not pile up.
        state.PauseTiming();
        w.board->clear();
        AutoreleasePool::current().drain();
        state.ResumeTiming();
    }
    kept[0]->release();
    kept[1]->release();
    const double n = double(state.iterations());
    // Total seconds become milliseconds per fill: 0.6 s over 50 iterations is 12 ms.
    state.counters["fill_ms"] = benchmark::Counter(seconds * 1e3 / n);
    // An average of 24, two grids of 12, shows that both grids were really filled.
    state.counters["beads"] = benchmark::Counter(double(beads) / n);
    state.SetLabel(fromScripts ? "roles from the scripts" : "roles kept");
}
BENCHMARK(BM_FillBothGrids)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The automatic chain on a full 4 x 3 grid of random colours (a new grid every 256 calls).
void BM_AutoLinkLine(benchmark::State& state) {
    World& w = world();
    LuaArray* squad = scriptSquad();
    FightPlayerData* side = FightPlayerData::creatFightPlayerDataWithRoles(nullptr, squad, 1);
    // Only one side is needed, as the chain is searched for in its own grid.
    w.board->setSides(side, nullptr);
    auto refill = [&] {
        for (int r = 0; r < GRID_HEIGHT; ++r)
            for (int c = 0; c < GRID_WIDTH; ++c) {
                BeadModel* m = BeadModel::create();
                // The remainder 0 to 4 becomes a colour from 1 to 5. Colour 5 makes a healing bead
                // and the others hero beads, so about one bead in five heals.
                const int colour = 1 + static_cast<int>(lrand48() % 5);
                m->setBeadType(colour == 5 ? Bead::kHealing : Bead::kHero);
                m->setBeadColor(colour);
                m->setIntValueDic("camp", 1, true);
                Bead* b = Bead::creatMe(m, true);
                b->setNodeInfo(r, c, 0);
                side->setBeadAt(r, c, b);
            }
    };
    refill();
    double seconds = 0;
    long linked = 0, calls = 0;
    for (auto _ : state) {
        // The clock is read around the search alone, so refilling the grid does not enter
        // auto_link_us.
        const auto t0 = std::chrono::steady_clock::now();
        FightPlayerData::BeadChain chain = side->autoLinkLine();
        const auto t1 = std::chrono::steady_clock::now();
        seconds += std::chrono::duration<double>(t1 - t0).count();
        linked += static_cast<long>(chain.size());
        benchmark::DoNotOptimize(chain.data());
        // The cost depends on the colours, so the average runs over many grids; a run of fewer
        // than 256 calls sees just the first. The drain frees what the replaced beads and the
        // calls left in the pool.
        if (++calls % 256 == 0) {
            state.PauseTiming();
            refill();
            AutoreleasePool::current().drain();
            state.ResumeTiming();
        }
    }
    const double n = double(state.iterations());
    state.counters["auto_link_us"] = benchmark::Counter(seconds * 1e6 / n);
    // The mean number of beads in a chain puts the time in context, since a change in chain length
    // may also change the cost.
    state.counters["chain_length"] = benchmark::Counter(double(linked) / n);
    // Leaves an empty board and pool for a benchmark that runs after this one in the same world.
    w.board->clear();
    AutoreleasePool::current().drain();
}
BENCHMARK(BM_AutoLinkLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
