// The battle board under test: a running scene with the game's layer stack, a battle host with the
// seven sub-layers that records the turn loop's hand-overs, the battle manager with colour weights,
// and the scripts' data tables of tests/lua/board_fixture.lua (heroes, monsters, players).
#pragma once

#include <string>
#include <vector>

#include "Classes/battle/BattleBoard.h"
#include "Classes/battle/FightPlayerData.h"
#include "Classes/combat/Bead.h"
#include "Classes/models/BeadModel.h"
#include "Classes/script/LuaArray.h"
#include "engine/scene/Layer.h"
#include "tests/Classes/effects/EffectsFixture.h"

namespace lune::test {

// A battle host with real sub-layers; the turn loop's hand-overs are recorded with their loop frame.
class TestBoard : public Layer, public BattleBoard {
public:
    static TestBoard* create();
    ~TestBoard() override;

    FightPlayerData* getFightPlayerData(int camp) override { return camp == 1 ? player : opponent; }
    BattleSide* getSide(int camp) override { return getFightPlayerData(camp); }
    Node* getSubLayer(SubLayer which) override { return layers[which]; }
    LuaArray* getAllBeadArr() override { return allBeads; }
    void addBead(Bead* bead, bool addToLayer) override;
    float getLayerScaleY() const override { return scaleY(); }
    void enemyAction() override;
    void changeGrid(int camp) override;
    void enemyRemoved(Bead* monster) override { removed.push_back(monster->getBeadModel()->getMyID()); }
    void friendBossChangeBodyFun() override { ++bossChanges; }
    Point getHudPoint(HudPlace place) const override { return Point(100.0f + 10 * place, 900); }
    void refreshDrops() override { ++dropRefreshes; }
    Node* getBattleNode() override { return this; }
    Bead* getTargetBead() const override { return aimed; }
    Bead* getEnemyInSlot(int slot) const override { return slot >= 1 && slot <= 4 ? slots[slot - 1] : nullptr; }
    int getChainLength() const override { return chainLength; }
    bool isGuideSquad() const override { return guideSquad; }
    bool isEnemyBuffPhase() const override { return enemyBuffPhase; }
    void deleteEnemy(Bead* monster) override;
    void setHitNums(int n, bool replace) override { hitNums = replace ? n : hitNums + n; }
    void setTotalHurt(int n, bool replace) override { totalHurt = replace ? n : totalHurt + n; }
    void shakeSceen() override { ++screenShakes; }
    void showBishaBg() override { bishaBgShown = true; }
    void removeBishaBg() override { bishaBgShown = false; }
    LuaArray* getAutoSkillArr() const override { return autoSkills; }
    int getLinkState() const override { return linkState; }
    void setTipOpen(bool open) override { tipOpen = open; }

    void setSides(FightPlayerData* one, FightPlayerData* two);

    FightPlayerData* player = nullptr;    // retained
    FightPlayerData* opponent = nullptr;  // retained
    Node* layers[7] = {};
    LuaArray* allBeads = nullptr;  // retained
    std::vector<uint64_t> enemyActionFrames;
    std::vector<int> changeGridCamps;
    std::vector<std::string> removed;
    int bossChanges = 0;
    int dropRefreshes = 0;
    // The hit path's view of the battle: the aim and the wave's slots (beads of allBeads), the
    // chain's length and phases as a test sets them; what the hits did to the HUD and the screen.
    Bead* aimed = nullptr;
    Bead* slots[4] = {};
    int chainLength = 0;
    bool guideSquad = false;
    bool enemyBuffPhase = false;
    std::vector<Bead*> deletedEnemies;
    int hitNums = 0;
    int totalHurt = 0;
    int screenShakes = 0;
    bool bishaBgShown = false;
    LuaArray* autoSkills = nullptr;  // retained
    int linkState = 0;
    bool tipOpen = false;

private:
    TestBoard() = default;
};

class BoardFixture : public EffectsFixture {
protected:
    static constexpr long kSeed = 20261224;

    void SetUp() override;
    void TearDown() override;

    // A role known to the scripts' table: attack, maximum health, job; roleName a still picture.
    void addRole(const std::string& id, int attack, int maxHealth, int job = 1, const std::string& picture = "");
    void addMonster(const std::string& id, int healthInit, int attackInit, const std::string& picture = "");
    // A native role (as a squad holds it) with "roleIndex" = position.
    RoleModel* makeRole(const std::string& id, int attack, int maxHealth, int position, int job = 1);
    LuaArray* squadOf(int count, int attack = 10, int maxHealth = 100);
    // Equal weights for the four hero colours on grids of GRID_HEIGHT x GRID_WIDTH cells; heal weight
    // as given.
    void setColourWeights(int red, int blue, int green, int healing, int total);

    // A bead for a model of the type and colour, standing in a cell of the side at once.
    Bead* placeBead(FightPlayerData* side, int row, int col, int type, int colour);
    // Fills the side's grid from rows of letters, top row first: R B G Y hero colours, H healing,
    // M monster, '.' empty; lower case: stunned (buff value 17 = 1).
    void fillGrid(FightPlayerData* side, const std::vector<std::string>& rows);
    static std::string cellsOf(const FightPlayerData::BeadChain& chain);

    FightPlayerData* makeSide(int camp, int squadCount);
    // Camp 1 of a battle against the computer: ten roles and six robots, made on first use.
    FightPlayerData* side() {
        if (!side_) side_ = makeSide(1, 10);
        return side_;
    }

    TestBoard* board = nullptr;
    FightPlayerData* side_ = nullptr;
};

}  // namespace lune::test
