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

#include "tests/support/XWindow.h"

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
        if (const std::string why = window.start(); !why.empty()) {
            if (window.skipped()) GTEST_SKIP() << why;
            FAIL() << why;
        }
        BattleScreenFixture::SetUp();
        ASSERT_TRUE(window.open("tamberlune battle test"));
    }
    void TearDown() override {
        window.close();
        BattleScreenFixture::TearDown();
    }

    void pointer(const std::string& args) { window.send(args); }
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

    XWindow window;
    WindowView& view = window.view;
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
    for (Bead* b : chain) names.insert(b->attack().name());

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
