#include "tests/Classes/battle/BoardFixture.h"

#include <cstdlib>

#include "Classes/app/GameConfig.h"
#include "Classes/app/LayerManage.h"
#include "Classes/battle/FightManage.h"
#include "Classes/script/EventData.h"
#include "engine/loop/Loop.h"

namespace lune::test {

TestBoard* TestBoard::create() {
    auto* b = autoreleased(new TestBoard());
    b->allBeads = LuaArray::create();
    b->allBeads->retain();
    b->autoSkills = LuaArray::create();
    b->autoSkills->retain();
    for (int i = 0; i < 7; ++i) {
        b->layers[i] = Layer::create();
        b->addChild(b->layers[i]);
    }
    return b;
}

TestBoard::~TestBoard() {
    if (player) player->release();
    if (opponent) opponent->release();
    if (allBeads) allBeads->release();
    if (autoSkills) autoSkills->release();
}

void TestBoard::deleteEnemy(Bead* monster) {
    deletedEnemies.push_back(monster);
    if (aimed == monster) aimed = nullptr;
}

void TestBoard::setSides(FightPlayerData* one, FightPlayerData* two) {
    // Handing in a side that is already held keeps it held, which makeSide relies on when it
    // replaces one camp and passes the other back.
    assignRetained(player, one);
    assignRetained(opponent, two);
}

void TestBoard::addBead(Bead* bead, bool addToLayer) {
    allBeads->addObject(bead);
    // The row serves as z order, so a bead in row 3 is drawn over one in row 2.
    if (addToLayer) layers[kBeads]->addChild(bead, bead->getRow());
}

// Notes only the loop frame; no enemy acts.
void TestBoard::enemyAction() { enemyActionFrames.push_back(Loop::instance().frameCount()); }

void TestBoard::changeGrid(int camp) {
    changeGridCamps.push_back(camp);
    // The camp is recorded even when that side was never set; only the refill is skipped.
    if (FightPlayerData* side = getFightPlayerData(camp)) side->changeGrid();
}

void BoardFixture::SetUp() {
    EffectsFixture::SetUp();
    // Seeded before the scripts and the board are set up, so draws from the drand48 family repeat
    // from run to run.
    srand48(kSeed);
    const std::string dir = std::string(TAMBERLUNE_SOURCE_DIR) + "/tests/lua/";
    run("dofile('" + dir + "board_fixture.lua')");
    // Replaces the script's sound call with one that appends the path to Sounds, which starts
    // empty for each test.
    run(R"(
        Sounds = {}
        function AudioEngine_playEffect(path) Sounds[#Sounds + 1] = path end
    )");
    LayerManage::getInstance(true)->initLayer(scene);
    board = TestBoard::create();
    LayerManage::getInstance(false)->playLayer->addChild(board);
    BattleBoard::setCurrent(board);
    FightManage::getInstance()->setEnterType(FightManage::kEnterLevel);
    beginBeadNum = 0;
    moveBeadConst = 0;
    deletNum = 0;
    enemyDiedNum = 0;
    addRole(FightPlayerData::kRobotRoleId, 1, 50, 1);
}

void BoardFixture::TearDown() {
    BattleBoard::setCurrent(nullptr);
    FightPlayerData::setGuideFightQuery(nullptr);
    FightPlayerData::clearPvpColorQueues();
    board = nullptr;
    // current() can be null, so teardown also works when the manager is already gone.
    if (FightManage* f = FightManage::current()) f->deleteMe();
    EffectsFixture::TearDown();
    beginBeadNum = -1;
    moveBeadConst = -1;
    deletNum = 0;
    enemyDiedNum = 0;
}

// The values are pasted into Lua source inside single quotes, so id and picture must hold no quote
// or backslash. Adding the same id again replaces the entry.
void BoardFixture::addRole(const std::string& id, int attack, int maxHealth, int job, const std::string& picture) {
    run("BoardFixture.heroes['" + id + "'] = {'" + id + "', '" + picture + "', 0, " + std::to_string(job) + ", 1, " +
        std::to_string(attack) + ", " + std::to_string(maxHealth) + ", 0, 0}");
}

void BoardFixture::addMonster(const std::string& id, int healthInit, int attackInit, const std::string& picture) {
    // Entries go by position, and health comes before attack here, the reverse of the hero rows.
    run("BoardFixture.monsters['" + id + "'] = {'" + id + "', '" + picture + "', 0, 3, " + std::to_string(healthInit) +
        ", 0, " + std::to_string(attackInit) + ", 0, 0, 0, ''}");
}

RoleModel* BoardFixture::makeRole(const std::string& id, int attack, int maxHealth, int position, int job) {
    RoleModel* role = RoleModel::create();
    role->setMyID(id);
    role->setMyKemuId(id);
    role->setAttack(attack, true);
    // Integer division: an attack of 15 gives a recovery of 7.
    role->setRecover(attack / 2, true);
    role->setMaxHealth(maxHealth, true);
    role->setHealth(maxHealth, true);
    role->setZhiye(job);
    role->setIntValueDic("roleIndex", position, true);
    return role;
}

LuaArray* BoardFixture::squadOf(int count, int attack, int maxHealth) {
    LuaArray* roles = LuaArray::create();
    for (int i = 0; i < count; ++i)
        roles->addObject(makeRole("hero_" + std::to_string(i + 1), attack + i, maxHealth, i + 1, 1 + i % 5));
    return roles;
}

void BoardFixture::setColourWeights(int red, int blue, int green, int healing, int total) {
    FightManage* f = FightManage::getInstance();
    // The keys end in the number of cells, so the weights belong to this grid size. The total is
    // stored as given, not summed from the parts.
    const std::string c = std::to_string(GRID_HEIGHT * GRID_WIDTH);
    f->setIntValueDic("allColroWeight_" + c, total, true);
    f->setIntValueDic("colorFen_" + c, healing, true);
    f->setIntValueDic("colorHong_" + c, red, true);
    f->setIntValueDic("colorLv_" + c, green, true);
    f->setIntValueDic("colorLan_" + c, blue, true);
}

FightPlayerData* BoardFixture::makeSide(int camp, int squadCount) {
    FightPlayerData* side = FightPlayerData::creatFightPlayerDataWithRoles(nullptr, squadOf(squadCount), camp);
    // When no side could be made the board keeps its present ones and the caller gets null.
    if (side) {
        if (camp == 1) board->setSides(side, board->opponent);
        else board->setSides(board->player, side);
    }
    return side;
}

Bead* BoardFixture::placeBead(FightPlayerData* side, int row, int col, int type, int colour) {
    BeadModel* m = BeadModel::create();
    m->setBeadType(type);
    m->setBeadColor(colour);
    m->setIntValueDic("camp", side->getCamp(), true);
    m->setAttack(10, true);
    Bead* bead = Bead::creatMe(m, true);
    // The cell must be set before addBead, which reads the row for the z order.
    bead->setNodeInfo(row, col, 0);
    side->setBeadAt(row, col, bead);
    board->addBead(bead, true);
    return bead;
}

void BoardFixture::fillGrid(FightPlayerData* side, const std::vector<std::string>& rows) {
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
            const char ch = rows[r][c];
            // A '.' leaves the cell as it was rather than clearing it. The row "rG." puts a
            // stunned red hero in column 0 and a green one in column 1.
            if (ch == '.') continue;
            // The cast to unsigned char is needed because toupper is undefined for negative values
            // other than EOF.
            const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            int type = Bead::kHero, colour = 0;
            switch (up) {
                case 'R': colour = 1; break;
                case 'B': colour = 2; break;
                case 'G': colour = 3; break;
                case 'Y': colour = 4; break;
                case 'H': type = Bead::kHealing; colour = 5; break;
                case 'M': type = Bead::kMonster; colour = 1; break;
                default: break;
            }
            Bead* bead = placeBead(side, r, c, type, colour);
            if (ch != up) bead->getBeadModel()->setBuffHuiheNumValue(Bead::kStunValue, 1, true);
        }
    }
}

// Keeps the chain's order, with single spaces between keys and none at the ends; an empty chain
// gives an empty string.
std::string BoardFixture::cellsOf(const FightPlayerData::BeadChain& chain) {
    std::string out;
    for (Bead* b : chain) {
        if (!out.empty()) out += " ";
        out += FightPlayerData::getBeadKeyByPos(b->getRow(), b->getCol());
    }
    return out;
}

}  // namespace lune::test
