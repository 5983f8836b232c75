// One side of a battle: the linking rules over a table of grids and chains, the automatic chain,
// the creation queue and the refill against the seeded generator, the shared health, squads and
// their robots, and bad squads and grids.
#include "tests/Classes/battle/BoardFixture.h"

#include <cstdlib>
#include <map>

#include "Classes/app/GameConfig.h"
#include "Classes/battle/BeadColor.h"
#include "Classes/battle/FightManage.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/models/PlayerModel.h"
#include "Classes/script/EventData.h"

namespace lune::test {
namespace {

using Chain = FightPlayerData::BeadChain;
using Cell = FightPlayerData::Cell;

class FightPlayerDataTest : public BoardFixture {
protected:
    // A new side of camp 1 standing in for the battle's, its grid filled from the rows.
    FightPlayerData* gridSide(const std::vector<std::string>& rows) {
        FightPlayerData* s = FightPlayerData::creatFightPlayerDataWithRoles(nullptr, squadOf(12), 1);
        if (!s) return nullptr;
        board->setSides(s, nullptr);
        fillGrid(s, rows);
        return s;
    }
};

// ---- linking rules ------------------------------------------------------------------------------

struct Step {
    int row, col;
    bool accepted;
};
struct LinkCase {
    const char* name;
    std::vector<std::string> grid;
    std::vector<Step> steps;
};

const LinkCase kLinkCases[] = {
    {"no revisit", {"RRR", "RRR", "RRR", "RRR"}, {{0, 0, true}, {1, 1, true}, {0, 0, false}}},
    {"not the second-to-last", {"RRR", "RRR", "RRR", "RRR"}, {{0, 0, true}, {1, 1, true}, {2, 2, true}, {1, 1, false}}},
    {"not the last again", {"RRR", "RRR", "RRR", "RRR"}, {{0, 0, true}, {0, 0, false}}},
    {"two cells apart", {"RRR", "BRR", "RRR", "RRR"}, {{0, 0, true}, {2, 0, false}}},
    {"a different colour between", {"R..", "B..", "R..", "..."}, {{0, 0, true}, {1, 0, false}, {2, 0, false}}},
    {"diagonal neighbours", {"R..", ".R.", "..R", "..."}, {{0, 0, true}, {1, 1, true}, {2, 2, true}}},
    {"hero and healing bead", {"RH.", "HH.", "...", "..."}, {{0, 0, true}, {0, 1, false}, {1, 1, false}}},
    {"healing beads link", {"HH.", "H..", "...", "..."}, {{0, 0, true}, {0, 1, true}, {1, 0, true}}},
    {"a monster never links", {"MM.", "...", "...", "..."}, {{0, 0, true}, {0, 1, false}}},
    {"a stunned bead is not linked to", {"Rr.", "...", "...", "..."}, {{0, 0, true}, {0, 1, false}}},
    // Only value 19 keeps a bead from starting; nothing links to a stunned bead.
    {"a stunned bead may start a chain", {"rR.", "...", "...", "..."}, {{0, 0, true}, {0, 1, false}}},
    {"no bead in the cell", {"R..", "...", "...", "..."}, {{0, 1, false}, {0, 0, true}}},
};

TEST_F(FightPlayerDataTest, LinkingRulesTable) {
    for (const LinkCase& c : kLinkCases) {
        SCOPED_TRACE(c.name);
        FightPlayerData* s = gridSide(c.grid);
        ASSERT_NE(s, nullptr);
        Chain chain;
        std::string got, want;
        for (const Step& st : c.steps) {
            got += s->changeActiveBead(chain, s->getBeadAt(st.row, st.col), 0, 0) ? "+" : "-";
            want += st.accepted ? "+" : "-";
        }
        EXPECT_EQ(got, want);
        // The check alone never changes the chain.
        const std::size_t before = chain.size();
        s->checkAddLineBead(chain, s->getBeadAt(3, 2), 0, 0);
        EXPECT_EQ(chain.size(), before);
    }
}

// The chain's type and colour restrict the first bead; flags follow changeActiveBead.
TEST_F(FightPlayerDataTest, ChainTypeColourAndFlags) {
    FightPlayerData* s = side();
    fillGrid(s, {"RB.", "HH.", "...", "..."});
    Chain chain;
    EXPECT_FALSE(s->checkAddLineBead(chain, s->getBeadAt(0, 0), 1, 2));
    EXPECT_TRUE(s->checkAddLineBead(chain, s->getBeadAt(0, 1), 1, 2));
    EXPECT_FALSE(s->checkAddLineBead(chain, s->getBeadAt(1, 0), 1, 0));
    ASSERT_TRUE(s->changeActiveBead(chain, s->getBeadAt(1, 0), 0, 0));
    EXPECT_EQ(s->getIntValueDic("t_nowLinkType"), 3);
    EXPECT_EQ(s->getIntValueDic("t_nowLinkColor"), 0);
    Chain reds;
    ASSERT_TRUE(s->changeActiveBead(reds, s->getBeadAt(0, 0), 0, 0));
    EXPECT_EQ(s->getIntValueDic("t_nowLinkType"), 1);
    EXPECT_EQ(s->getIntValueDic("t_nowLinkColor"), 1);
}

struct AutoCase {
    const char* name;
    std::vector<std::string> grid;
    const char* chain;
    int colour, type;
};

const AutoCase kAutoCases[] = {
    // Red and blue both give 3: red has the smaller number and its first cell starts it.
    {"red 3 and blue 3", {"RRR", "BBB", "GYG", "YGY"}, "0_0 0_1 0_2", 1, 1},
    // Blue is longer; the flags describe the blue chain kept, not the red one tried first.
    {"a later longer chain wins", {"R.G", "B..", "B.Y", "B.."}, "1_0 2_0 3_0", 2, 1},
    // Green's last cell gives a longer chain than its first.
    {"the last cell of a colour", {"G.R", "...", "RGG", "BGG"}, "3_2 2_1 2_2 3_1", 3, 1},
    // Greedy and depth-first along the neighbour order.
    {"a diagonal chain", {"GRB", "RGB", "RBG", "BGG"}, "0_0 1_1 2_2 3_1 3_2", 3, 1},
    // Healing beads are tried last; with heroes of one bead each the healing chain is kept.
    {"healing chain", {"RBG", "HHY", "HHR", "BGY"}, "1_0 1_1 2_0 2_1", 0, 3},
    // After a kept hero chain a healing chain of equal length does not change the flags.
    {"flags of the kept chain", {"RR.", "HH.", "...", "..."}, "0_0 0_1", 1, 1},
    // A stunned bead may start (its attack is what the stun stops); the first cell of red is first.
    {"a stunned bead starts", {"rB.", "...", "...", "..."}, "0_0", 1, 1},
    {"only stunned beads", {"r..", "...", "...", "..."}, "0_0", 1, 1},
    {"an empty grid", {"...", "...", "...", "..."}, "", 0, 0},
};

TEST_F(FightPlayerDataTest, AutoLinkLineTable) {
    for (const AutoCase& c : kAutoCases) {
        SCOPED_TRACE(c.name);
        FightPlayerData* s = gridSide(c.grid);
        ASSERT_NE(s, nullptr);
        s->setIntValueDic("t_nowLinkColor", 4, true);
        s->setIntValueDic("t_nowLinkType", 4, true);
        const Chain chain = s->autoLinkLine();
        EXPECT_EQ(cellsOf(chain), c.chain);
        EXPECT_EQ(s->getIntValueDic("t_nowLinkColor"), c.colour);
        EXPECT_EQ(s->getIntValueDic("t_nowLinkType"), c.type);
        // The chain obeys the rules it was built by.
        Chain again;
        for (Bead* b : chain) EXPECT_TRUE(s->changeActiveBead(again, b, 0, 0));
    }
}

TEST_F(FightPlayerDataTest, NoChainIsLogged) {
    FightPlayerData* s = side();
    fillGrid(s, {"R..", "...", "...", "..."});
    // Value 19: the only bead may not start a chain.
    s->getBeadAt(0, 0)->getBeadModel()->setBuffHuiheNumValue(Bead::kNoLinkValue, 1, true);
    EXPECT_TRUE(s->autoLinkLine().empty());
    EXPECT_TRUE(log.contains("can now link whatever bead!!!!!!!!!!!!!!"));
}

TEST_F(FightPlayerDataTest, StartCellsByColour) {
    FightPlayerData* s = side();
    fillGrid(s, {"RBR", "GHB", "R.Y", "H.."});
    std::string cells;
    for (const Cell& c : s->getAllColorBeadPos()) cells += FightPlayerData::getBeadKeyByPos(c.row, c.col) + " ";
    EXPECT_EQ(cells, "0_0 2_0 0_1 1_2 1_0 2_2 1_1 3_0 ");
}

// ---- health -------------------------------------------------------------------------------------

TEST_F(FightPlayerDataTest, HealthIsSharedAndClamped) {
    FightPlayerData* s = side();
    // Ten roles of 100 health; the six robots add nothing.
    EXPECT_EQ(s->getMaxHealth(), 1000);
    s->setHealth(300, true);
    s->setHealth(-500, false);
    EXPECT_EQ(s->getHealth(), 0);
    s->setHealth(5000, false);
    EXPECT_EQ(s->getHealth(), 1000);
    EXPECT_EQ(respondedEvents(), "changeHealth changeHealth changeHealth");
}

TEST_F(FightPlayerDataTest, ChangeByHurtLosesAtZero) {
    FightPlayerData* s = side();
    s->setHealth(300, true);
    FightPlayerData::changeByHurt(-200, 1);
    EXPECT_EQ(s->getHealth(), 100);
    FightPlayerData::changeByHurt(-500, 1);
    EXPECT_EQ(s->getHealth(), 0);
    EXPECT_EQ(respondedEvents(), "changeHealth changeHealth changeHealth lost");
    EXPECT_TRUE(log.contains("camp is 1,  now health is 0"));
    // Camp 2 of a battle against the computer has no shared health: nothing happens.
    FightPlayerData::changeByHurt(-5, 2);
    EXPECT_EQ(respondedEvents(), "changeHealth changeHealth changeHealth lost");
}

TEST_F(FightPlayerDataTest, HealingGatheredInAnAttackIsApplied) {
    FightPlayerData* s = side();
    s->initFightData();
    EXPECT_EQ(s->getHealth(), 1000);
    s->setHealth(400, true);
    s->setIntValueDic("reHealth", 250, true);
    s->reHealthShow();
    EXPECT_EQ(s->getHealth(), 650);
    EXPECT_EQ(s->getIntValueDic("reHealth"), 0);
    // Nothing gathered: nothing changes, the pending amount stays 0.
    s->setIntValueDic("reHealth", -3, true);
    s->reHealthShow();
    EXPECT_EQ(s->getHealth(), 650);
    EXPECT_EQ(s->getIntValueDic("reHealth"), 0);
    EXPECT_EQ(respondedEvents(), "changeHealth changeHealth changeHealth");
}

TEST_F(FightPlayerDataTest, OpponentWinsAtZero) {
    FightManage::getInstance()->setEnterType(FightManage::kEnterPvp);
    FightPlayerData* two = makeSide(2, 12);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->getMaxHealth(), 5 * 1200);
    two->setHealth(10, true);
    FightPlayerData::changeByHurt(-10, 2);
    EXPECT_EQ(respondedEvents(), "changeHealth changeHealth win");
}

// ---- squads -------------------------------------------------------------------------------------

struct SquadCase {
    int enterType, gridW, gridH, squad, expected, roleIndexes;
};

TEST_F(FightPlayerDataTest, SquadSizesAndRobots) {
    const SquadCase cases[] = {
        {FightManage::kEnterLevel, 3, 4, 10, 16, 16}, {FightManage::kEnterFriendBoss, 3, 4, 5, 12, 12},
        {FightManage::kEnterPvp, 3, 4, 12, 12, 12},   {FightManage::kEnterPvp2, 3, 4, 3, 12, 12},
        // A wider grid in player-versus-player battles needs a role for every cell.
        {FightManage::kEnterPvp, 4, 4, 12, 16, 16},
        // A squad larger than the grid needs keeps every role; only the first indexes enter.
        {FightManage::kEnterLevel, 3, 5, 20, 20, 19},
    };
    for (const SquadCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "enter " << c.enterType << " grid " << c.gridW << "x" << c.gridH);
        FightManage::getInstance()->setEnterType(c.enterType);
        GRID_WIDTH = c.gridW;
        GRID_HEIGHT = c.gridH;
        FightPlayerData* s = FightPlayerData::creatFightPlayerDataWithRoles(nullptr, squadOf(c.squad), 1);
        ASSERT_NE(s, nullptr);
        LuaArray* roles = s->getFightRoleArr();
        ASSERT_EQ(roles->count(), c.expected);
        int robots = 0;
        for (int i = 0; i < roles->count(); ++i) {
            RoleModel* r = s->getRoleAt(i);
            EXPECT_EQ(r->getIntValueDic("camp"), 1);
            robots += r->getIntValueDic("isRobot");
        }
        EXPECT_EQ(robots, c.expected > c.squad ? c.expected - c.squad : 0);
        // Every role index is free at the start.
        int free = 0;
        while (s->getNowBeadIndex() != -1) ++free;
        EXPECT_EQ(free, c.roleIndexes);
    }
}

TEST_F(FightPlayerDataTest, BadSquadsBuildNoSide) {
    // An entry that is no role.
    LuaArray* holed = squadOf(3);
    holed->addObject(LuaArray::create());
    holed->addObject(makeRole("hero_late", 1, 1, 5));
    EXPECT_EQ(FightPlayerData::creatFightPlayerDataWithRoles(nullptr, holed, 1), nullptr);
    EXPECT_TRUE(log.contains("creatFightPlayerData: squad entry 3 of camp 1 is no role"));
    // The robots' id unknown to the scripts.
    run("BoardFixture.heroes['yingxiong_30001'] = nil");
    EXPECT_EQ(FightPlayerData::creatFightPlayerDataWithRoles(nullptr, squadOf(2), 1), nullptr);
    EXPECT_TRUE(log.contains("creatFightPlayerData: no role for the robot id yingxiong_30001"));
    // A grid beyond the stride of the cell tables.
    addRole(FightPlayerData::kRobotRoleId, 1, 1);
    GRID_WIDTH = 11;
    EXPECT_EQ(FightPlayerData::creatFightPlayerDataWithRoles(nullptr, squadOf(2), 1), nullptr);
    EXPECT_TRUE(log.contains("creatFightPlayerData: a grid of 4 x 11 cells does not fit 10 x 10"));
}

// A side from a player's current squad, as the scripts give it.
TEST_F(FightPlayerDataTest, SideOfAPlayersSquad) {
    PlayerModel* rival = PlayerControl::getInstance()->getPlayerByID("u_rival");
    ASSERT_NE(rival, nullptr);
    rival->retain();
    FightPlayerData* s = FightPlayerData::creatFightPlayerData(rival, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getPlayerModel(), rival);
    ASSERT_EQ(s->getFightRoleArr()->count(), 16);
    EXPECT_EQ(s->getRoleAt(0)->getMyID(), "hero_2");
    EXPECT_EQ(s->getRoleAt(1)->getMyID(), "hero_3");
    EXPECT_EQ(s->getRoleAt(1)->getIntValueDic("roleIndex"), 2);
    // hero_2 240 + hero_3 200; robots add nothing.
    EXPECT_EQ(s->getMaxHealth(), 440);
    EXPECT_FALSE(FightPlayerData::takeGuideSquadMade());
    EXPECT_EQ(FightPlayerData::creatFightPlayerData(nullptr, 1), nullptr);
    EXPECT_TRUE(log.contains("creatFightPlayerData: no player for camp 1"));
    // The side keeps its player when everyone else lets go of it.
    s->retain();
    rival->release();
    endFrame();
    EXPECT_EQ(s->getPlayerModel()->getUserId(), "u_rival");
    s->release();
    PlayerControl::current()->deleteMe();
}

// During a tutorial step camp 1 plays the squad the step names, at the listed levels.
TEST_F(FightPlayerDataTest, TutorialSquadReplacesThePlayers) {
    PlayerModel* rival = PlayerControl::getInstance()->getPlayerByID("u_rival");
    ASSERT_NE(rival, nullptr);
    rival->retain();
    run(R"(
        function GuideDataModel_getBeadInitIDArr() return {"hero_1", "hero_4", "hero_1"} end
        function GuideDataModel_getBeadInitLevelArr() return {3, 0, 7} end
    )");
    FightPlayerData::setGuideFightQuery([](FightPlayerData::GuideFight&) { return true; });
    FightPlayerData* s = FightPlayerData::creatFightPlayerData(rival, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getRoleAt(0)->getMyID(), "hero_1");
    EXPECT_EQ(s->getRoleAt(1)->getMyID(), "hero_4");
    EXPECT_EQ(s->getRoleAt(0)->getMyLevel(), 3);
    EXPECT_EQ(s->getRoleAt(1)->getMyLevel(), 1);
    EXPECT_EQ(s->getRoleAt(2)->getMyLevel(), 7);
    EXPECT_TRUE(FightPlayerData::takeGuideSquadMade());
    EXPECT_FALSE(FightPlayerData::takeGuideSquadMade());
    // The player's current squad is the tutorial's, keyed "1", "2", "3", and joined their squads.
    LuaDictionary* squad = rival->getHuobanInfo();
    ASSERT_NE(squad, nullptr);
    EXPECT_EQ(squad->objectForKey(std::string("2")), s->getRoleAt(1));
    EXPECT_EQ(rival->get_allTeamInfo()->count(), 2);
    run("callsText = table.concat(BoardFixture.calls, '|')");
    const std::string calls = globalString("callsText");
    EXPECT_NE(calls.find("creatRole:hero_4|setRoleData:hero_4:{\n   \"level\" : 1\n}"), std::string::npos) << calls;
    // Camp 2 keeps its squad whatever the tutorial says.
    FightPlayerData* two = FightPlayerData::creatFightPlayerData(rival, 2);
    EXPECT_EQ(two->getRoleAt(0)->getMyID(), "hero_1");
    EXPECT_FALSE(FightPlayerData::takeGuideSquadMade());
    rival->release();
    PlayerControl::current()->deleteMe();
}

// ---- creation queue and refill ------------------------------------------------------------------

// The draws of the queue, replayed: per bead description a colour draw, then a role draw among the
// free role indexes in increasing order.
class QueueModel {
public:
    explicit QueueModel(int roles) {
        for (int i = 0; i < roles; ++i) pool[i] = true;
    }
    FightPlayerData::BeadInfo next(int total, int healing, int red, int green, int blue) {
        int colour = bead::colorForDraw(bead::drawUnit(), total, healing, red, green, blue);
        if (colour == 5) colour = 0;
        std::vector<int> free;
        for (auto& [i, ok] : pool)
            if (ok) free.push_back(i);
        int role = -1;
        if (!free.empty()) {
            role = free[static_cast<std::size_t>(lrand48() % static_cast<long>(free.size()))];
            pool[role] = false;
        }
        return {colour, role};
    }
    std::map<int, bool> pool;
};

TEST_F(FightPlayerDataTest, OpeningFillAndRefillFollowTheSeededDraws) {
    setColourWeights(25, 25, 20, 10, 100);
    FightPlayerData* s = side();
    srand48(kSeed);
    s->initBead();
    ASSERT_EQ(s->getFightBeadDic()->count(), 12);
    EXPECT_EQ(beginBeadNum, 12);

    srand48(kSeed);
    QueueModel model(16);
    std::vector<FightPlayerData::BeadInfo> infos;
    for (int i = 0; i < 15; ++i) infos.push_back(model.next(100, 10, 25, 20, 25));
    // Creation order: front column first, top to bottom.
    int k = 0;
    for (int c = 2; c >= 0; --c) {
        for (int r = 0; r < 4; ++r, ++k) {
            SCOPED_TRACE(FightPlayerData::getBeadKeyByPos(r, c));
            Bead* b = s->getBeadAt(r, c);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->getRow(), r);
            EXPECT_EQ(b->getCol(), c);
            const int colour = infos[k].colour;
            EXPECT_EQ(b->getBeadColor(), colour == 0 ? 5 : colour);
            EXPECT_EQ(b->getBeadType(), colour == 0 ? Bead::kHealing : Bead::kHero);
            EXPECT_EQ(b->getBeadModel()->getIntValueDic("heroIndex"), infos[k].roleIndex + 1);
            // It stands three columns behind its cell, outside the grid, until it runs in.
            EXPECT_EQ(b->position(), Bead::getPosByNode(r, c - 3, 1));
        }
    }
    // Three descriptions wait in the queue.
    const auto queued = s->getNextBeadInfos();
    ASSERT_EQ(queued.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(queued[i].roleIndex, infos[12 + i].roleIndex);

    // The top row attacks: its beads leave and their roles go back to the pool.
    stepFrames(30);
    std::vector<Bead*> gone;
    for (int c = 0; c < 3; ++c) {
        Bead* b = s->getBeadAt(0, c);
        gone.push_back(b);
        const int role = b->getBeadModel()->getIntValueDic("heroIndex") - 1;
        s->returnRoleToPool(role);
        model.pool[role] = true;
        s->removeBeadAt(0, c);
    }
    srand48(kSeed + 1);
    EXPECT_TRUE(s->changeGrid());
    EXPECT_EQ(moveBeadConst, 3);
    srand48(kSeed + 1);
    for (int i = 0; i < 3; ++i) infos.push_back(model.next(100, 10, 25, 20, 25));
    // The front cell takes the first new bead, which enters from column -1; then -2, -3.
    for (int c = 2, k2 = 12; c >= 0; --c, ++k2) {
        SCOPED_TRACE(c);
        Bead* b = s->getBeadAt(0, c);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->position(), Bead::getPosByNode(0, c - 3, 1));
        const int colour = infos[k2].colour;
        EXPECT_EQ(b->getBeadColor(), colour == 0 ? 5 : colour);
        EXPECT_EQ(b->getBeadModel()->getIntValueDic("heroIndex"), infos[k2].roleIndex + 1);
    }
    const auto after = s->getNextBeadInfos();
    ASSERT_EQ(after.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(after[i].roleIndex, infos[15 + i].roleIndex);
}

TEST_F(FightPlayerDataTest, RowsCompactTowardTheFront) {
    FightPlayerData* s = side();
    fillGrid(s, {"RGB", "RGB", "RGB", "RGB"});
    Bead* back = s->getBeadAt(1, 0);
    Bead* middle = s->getBeadAt(1, 1);
    s->removeBeadAt(1, 2);
    s->removeBeadAt(3, 1);
    EXPECT_TRUE(s->changeGrid());
    EXPECT_EQ(s->getBeadAt(1, 2), middle);
    EXPECT_EQ(s->getBeadAt(1, 1), back);
    EXPECT_EQ(middle->getRow(), 1);
    EXPECT_EQ(middle->getCol(), 2);
    // Row 1 got one new bead at the back, row 3 one; each enters from column -1 of its row.
    ASSERT_NE(s->getBeadAt(1, 0), nullptr);
    ASSERT_NE(s->getBeadAt(3, 0), nullptr);
    EXPECT_EQ(s->getBeadAt(1, 0)->position(), Bead::getPosByNode(1, -1, 1));
    EXPECT_EQ(s->getBeadAt(3, 0)->position(), Bead::getPosByNode(3, -1, 1));
    EXPECT_EQ(moveBeadConst, 5);
    // Every key of the dictionary names the cell its bead is bound for.
    EXPECT_EQ(s->getFightBeadDic()->count(), 12);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(s->getFightBeadDic()->objectForKey(FightPlayerData::getBeadKeyByPos(r, c)), s->getBeadAt(r, c));
    // Nothing to do on a full grid.
    stepFrames(40);
    EXPECT_FALSE(s->changeGrid());
}

TEST_F(FightPlayerDataTest, WonBattleOnlyCompacts) {
    FightPlayerData* s = side();
    fillGrid(s, {"RGB", "RGB", "RGB", "RGB"});
    s->removeBeadAt(0, 2);
    FightManage::getInstance()->setFightState(FightManage::kStateWon);
    EXPECT_TRUE(s->changeGrid());
    EXPECT_EQ(s->getBeadAt(0, 0), nullptr);
    EXPECT_EQ(s->getFightBeadDic()->count(), 11);
}

// A bead of two cells (its main bead and an extra cell below it) moves toward the front as one, as
// far as both of its cells find room.
TEST_F(FightPlayerDataTest, AMultiCellBeadCompactsWithAllItsCells) {
    struct Case {
        const char* name;
        std::vector<std::string> grid;  // the big bead takes column 0 of rows 0 and 1
        int toCol;
    };
    const Case cases[] = {
        {"both rows free to the front", {"...", "...", "RGB", "RGB"}, 2},
        {"the lower row stops it sooner", {"...", "..B", "RGB", "RGB"}, 1},
        {"no room in front", {".RB", ".GB", "RGB", "RGB"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FightManage::getInstance()->setFightState(FightManage::kStateInPlay);
        FightPlayerData* s = gridSide(c.grid);
        ASSERT_NE(s, nullptr);
        Bead* main = placeBead(s, 0, 0, Bead::kMonster, 1);
        BeadModel* m = BeadModel::create();
        m->setBeadType(Bead::kMonster);
        m->setIntValueDic("camp", s->getCamp(), true);
        Bead* part = Bead::creatMe(m, false);
        part->setMyMainBead(main, Point(1, 0));
        part->setNodeInfo(1, 0, 0);
        s->setBeadAt(1, 0, part);
        board->addBead(part, true);
        FightManage::getInstance()->setFightState(FightManage::kStateWon);
        s->changeGrid();
        EXPECT_EQ(s->getBeadAt(0, c.toCol), main);
        EXPECT_EQ(s->getBeadAt(1, c.toCol), part);
        for (int col = 0; col < 3; ++col) {
            if (col == c.toCol) continue;
            EXPECT_NE(s->getBeadAt(0, col), main);
            EXPECT_NE(s->getBeadAt(1, col), part);
        }
        stepFrames(40);
        EXPECT_EQ(main->getCol(), c.toCol);
        EXPECT_EQ(part->getCol(), c.toCol);
        EXPECT_EQ(part->getRow(), 1);
    }
}

// Refilling around blocked cells: a pulled bead moves along the free path; a cell whose every try
// in a column is blocked stays empty, and the search ends.
TEST_F(FightPlayerDataTest, RefillAroundBlockedCells) {
    FightPlayerData* s = side();
    s->setBlockedCell(1, 1, true);
    EXPECT_EQ(s->getReachCount(1, 1), 0);
    EXPECT_EQ(s->getReachCount(2, 1), 4000);
    fillGrid(s, {"RGB", "R.B", "RGB", "RGB"});
    Bead* top = s->getBeadAt(0, 1);
    Bead* corner = s->getBeadAt(0, 0);
    // (1, 2) empties; row 1 cannot compact past the blocked cell. Column 1 tries row 1 (blocked),
    // then row 0: its bead is pulled down, and the cells behind it are refilled in turn.
    s->removeBeadAt(1, 2);
    EXPECT_TRUE(s->changeGrid());
    EXPECT_EQ(s->getBeadAt(1, 2), top);
    EXPECT_EQ(s->getBeadAt(0, 1), corner);
    ASSERT_NE(s->getBeadAt(0, 0), nullptr);
    EXPECT_EQ(s->getBeadAt(0, 0)->position(), Bead::getPosByNode(0, -1, 1));
    EXPECT_EQ(s->getBeadAt(1, 1), nullptr);

    // Wall off column 1 around row 1: nothing reaches (1, 2) from behind.
    FightPlayerData* w = FightPlayerData::creatFightPlayerDataWithRoles(nullptr, squadOf(12), 1);
    board->setSides(w, nullptr);
    w->setBlockedCell(0, 1, true);
    w->setBlockedCell(1, 1, true);
    w->setBlockedCell(2, 1, true);
    fillGrid(w, {"R.B", "R.B", "R.B", "RGB"});
    w->removeBeadAt(1, 2);
    w->removeBeadAt(1, 0);
    moveBeadConst = 0;
    w->changeGrid();
    EXPECT_EQ(w->getBeadAt(1, 2), nullptr);
    // Column 0 is fed from the back edge as usual.
    EXPECT_NE(w->getBeadAt(1, 0), nullptr);
}

TEST_F(FightPlayerDataTest, QueueAlwaysHoldsThree) {
    FightPlayerData* s = side();
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        const auto info = s->getNowCreatBeadInfo();
        seen.push_back(info.roleIndex);
        EXPECT_EQ(s->getNextBeadInfos().size(), 3u);
    }
    // Five of sixteen roles handed out and three queued: all distinct.
    for (const auto& q : s->getNextBeadInfos()) seen.push_back(q.roleIndex);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_GE(seen.front(), 0);
    EXPECT_EQ(respondedEvents(), "updataNextBeadInfo updataNextBeadInfo updataNextBeadInfo updataNextBeadInfo "
                                 "updataNextBeadInfo");
}

TEST_F(FightPlayerDataTest, NoFreeRoleGivesMinusOne) {
    FightManage::getInstance()->setEnterType(FightManage::kEnterFriendBoss);
    FightPlayerData* s = makeSide(1, 12);
    while (s->getNowBeadIndex() != -1) {
    }
    EXPECT_EQ(s->creatBeadInfo().roleIndex, -1);
    // With no role free a bead cannot be made: it is refused, never made of role -1.
    EXPECT_EQ(Bead::creatMe(1), nullptr);
    EXPECT_TRUE(log.contains("creat bead failed: camp 1 has no free role (role index -1)"));
}

// Both sides of a player-versus-player battle get the same colours; a new battle starts afresh.
TEST_F(FightPlayerDataTest, PvpSidesShareColoursAndQueuesStartEmpty) {
    setColourWeights(25, 25, 25, 0, 100);
    FightManage::getInstance()->setEnterType(FightManage::kEnterPvp);
    auto colours = [](FightPlayerData* s, int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) out.push_back(s->getNowCreatBeadInfo().colour);
        return out;
    };
    FightPlayerData* one = makeSide(1, 12);
    FightPlayerData* two = makeSide(2, 12);
    const std::vector<int> first = colours(one, 5);
    EXPECT_EQ(colours(two, 3), std::vector<int>(first.begin(), first.begin() + 3));
    // A second battle: camp 1's side is made first and finds no leftovers of camp 2's queue.
    FightPlayerData* again = makeSide(1, 12);
    FightPlayerData* againTwo = makeSide(2, 12);
    const std::vector<int> next = colours(againTwo, 2);
    EXPECT_EQ(colours(again, 2), next);
    EXPECT_NE(again, nullptr);
}

TEST_F(FightPlayerDataTest, TutorialRoleIsTakenFromThePool) {
    FightPlayerData* s = side();
    FightPlayerData::setGuideFightQuery([](FightPlayerData::GuideFight& step) {
        step.colour = 2;
        step.id = "hero_4";
        return true;
    });
    const auto info = s->creatBeadInfo();
    EXPECT_EQ(info.colour, 2);
    EXPECT_EQ(info.roleIndex, 3);
    EXPECT_TRUE(log.contains("now hero id is hero_4"));
    EXPECT_TRUE(log.contains("now hero id index is 3"));
    FightPlayerData::setGuideFightQuery(nullptr);
    // The named role is not handed out a second time.
    for (int i = 0; i < 15; ++i) EXPECT_NE(s->getNowBeadIndex(), 3);
    EXPECT_EQ(s->getNowBeadIndex(), -1);
}

TEST_F(FightPlayerDataTest, ReachCountsFromTheTop) {
    FightPlayerData* s = side();
    s->initBead();
    EXPECT_EQ(s->getReachCount(0, 0), 1000);
    EXPECT_EQ(s->getReachCount(1, 0), 2000);
    EXPECT_EQ(s->getReachCount(1, 1), 3000);
    EXPECT_EQ(s->getReachCount(2, 1), 7000);
    EXPECT_EQ(s->getReachCount(3, 2), 12000);
}

}  // namespace
}  // namespace lune::test
