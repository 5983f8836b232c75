// A battle in the desktop window on an X server of the test's own: the real pointer, moved with X
// events (xdotool), drags across three beads of one colour and lets go; the battle's event log
// shows that exactly those three heroes attacked.
#include "tests/Classes/battle/BattleScreenFixture.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <json/reader.h>

#include "tests/support/XServer.h"

#include "Classes/battle/FightManage.h"
#include "Classes/battle/FightPlayerData.h"
#include "Classes/battle/FightRecord.h"
#include "Classes/combat/Bead.h"
#include "Classes/combat/BeadAttack.h"
#include "Classes/script/LuaArray.h"
#include "engine/platform/WindowView.h"
#include "engine/scene/Stage.h"

namespace lune::test {
namespace {

class BattleWindowTest : public BattleScreenFixture {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        // SDL's X11 client libraries keep allocations the leak checker reports; the window is
        // tested in the plain build.
        GTEST_SKIP() << "window tests run in the build without sanitizers";
#endif
        std::string error;
        if (!server.start(error, 800, 1100)) {
            if (error == "absent") GTEST_SKIP() << "Xvfb is not installed";
            FAIL() << "cannot start Xvfb: " << error;
        }
        xdotool = findProgram("xdotool");
        if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
        const char* old = std::getenv("DISPLAY");
        hadDisplay = old != nullptr;
        if (old) oldDisplay = old;
        setenv("DISPLAY", server.display().c_str(), 1);
        BattleScreenFixture::SetUp();
        ASSERT_TRUE(view.open(Size(640, 960), "tamberlune battle test"));
        Stage::instance().viewport().setDesignResolution(Size(640, 960), FitPolicy::ShowAll);
    }
    void TearDown() override {
        view.close();
        if (hadDisplay) setenv("DISPLAY", oldDisplay.c_str(), 1);
        else unsetenv("DISPLAY");
        BattleScreenFixture::TearDown();
    }

    // Runs xdotool against our server, then lets the window take what it sent.
    void pointer(const std::string& args) {
        const std::string cmd = xdotool + " " + args;
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        for (int i = 0; i < 4; ++i) {
            SDL_Delay(15);
            ASSERT_TRUE(view.pumpEvents());
        }
        view.run(1);
    }
    // The screen pixel of a design point (the window shows the design at one pixel a unit).
    void screenPoint(Point design, int& x, int& y) {
        int wx = 0, wy = 0;
        ASSERT_TRUE(view.contentPosition(wx, wy));
        x = wx + static_cast<int>(std::lround(design.x));
        y = wy + static_cast<int>(std::lround(960 - design.y));
    }
    FightLayer* windowedTurn(int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (FightLayer* l = FightLayer::awaitingPlayersChain()) return l;
            view.run(1);
        }
        return nullptr;
    }

    XServer server;
    WindowView view;
    std::string xdotool;
    bool hadDisplay = false;
    std::string oldDisplay;
};

bool neighbours(const Bead* a, const Bead* b) {
    return a != b && std::abs(a->getRow() - b->getRow()) <= 1 && std::abs(a->getCol() - b->getCol()) <= 1;
}

// Three heroes of one colour that the linking rules let be drawn in this order.
std::vector<Bead*> threeOfOneColour(FightLayer* layer) {
    std::vector<Bead*> heroes;
    LuaArray* all = layer->getAllBeadArr();
    for (int i = 0; i < all->count(); ++i) {
        auto* b = static_cast<Bead*>(all->getObjectAtIndex(i));
        if (b->getBeadType() == Bead::kHero && b->getCamp() == 1) heroes.push_back(b);
    }
    for (Bead* a : heroes) {
        if (!a->checkCanLink(nullptr)) continue;
        for (Bead* b : heroes) {
            if (b->getBeadColor() != a->getBeadColor() || !neighbours(a, b) || !b->checkCanLink(a)) continue;
            for (Bead* c : heroes)
                if (c != a && c->getBeadColor() == a->getBeadColor() && neighbours(b, c) && c->checkCanLink(b))
                    return {a, b, c};
        }
    }
    return {};
}

TEST_F(BattleWindowTest, ThePointerDragsAChainOfThreeAndExactlyThoseAttack) {
    const std::string path = dir.path() + "/window_battle.jsonl";
    FightRecord::setNextPath(path);
    startBattle("1001");
    FightLayer* layer = windowedTurn();
    ASSERT_NE(layer, nullptr);
    const std::vector<Bead*> chain = threeOfOneColour(layer);
    ASSERT_EQ(chain.size(), 3u) << "the seeded grid holds three linked heroes of one colour";
    std::set<std::string> names;
    for (Bead* b : chain) names.insert(BeadAttack::of(b)->name());

    int x = 0, y = 0;
    screenPoint(layer->convertToWorldSpace(chain[0]->position()), x, y);
    pointer("mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
    pointer("mousedown 1");
    EXPECT_EQ(layer->getLinkArr()->count(), 1);
    for (std::size_t i = 1; i < chain.size(); ++i) {
        screenPoint(layer->convertToWorldSpace(chain[i]->position()), x, y);
        pointer("mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
    }
    EXPECT_EQ(layer->getLinkArr()->count(), 3);
    pointer("mouseup 1");
    ASSERT_NE(windowedTurn(), nullptr) << "the attack ends and the player's turn comes back";
    FightRecord::finish();

    std::ifstream in(path);
    std::string line;
    int chains = 0;
    std::set<std::string> attackers;
    while (std::getline(in, line)) {
        Json::Value e;
        std::istringstream s(line);
        Json::CharReaderBuilder b;
        std::string err;
        ASSERT_TRUE(Json::parseFromStream(b, s, &e, &err)) << line;
        if (e["event"].asString() == "turn" && e["text"].asString().rfind("chain", 0) == 0) {
            ++chains;
            EXPECT_EQ(e["text"].asString(), "chain 3");
        }
        if (e["event"].asString() == "hit" && e["actor"].asString().rfind("1:", 0) == 0)
            attackers.insert(e["actor"].asString());
    }
    EXPECT_EQ(chains, 1);
    EXPECT_EQ(attackers, names);
}

}  // namespace
}  // namespace lune::test
