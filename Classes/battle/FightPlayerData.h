// One side of a battle: its squad of roles, the grid of beads that stand for them, the side's shared
// health, the queue of the next beads, and the rules by which beads are linked into a chain, chosen
// automatically and refilled after an attack. Camp 1 always has one; camp 2 only in
// player-versus-player battles (the computer's monsters are kept by the battle layer).
//
// The grid lives in "beadDic" (keys "row_col") and, for the linking rules, in a cell table kept in
// step with it: change the grid only through setBeadAt / removeBeadAt.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Classes/battle/BattleBoard.h"
#include "Classes/models/ModelProBase.h"

class Bead;
class BeadModel;
class LevelData;
class PlayerModel;
class RoleModel;

// Final, so the battle's own calls on a side stay direct; BeadInfo is BattleSide's.
class FightPlayerData final : public ModelProBase, public BattleSide {
public:
    // The grids are stored with this row stride; larger grids are refused.
    static constexpr int kMaxGrid = 10;
    // Role id of the robots that pad a squad.
    static constexpr const char* kRobotRoleId = "yingxiong_30001";

    using BeadChain = std::vector<Bead*>;
    struct Cell {
        int row, col;
        bool operator==(const Cell& o) const { return row == o.row && col == o.col; }
    };

    // What the tutorial asks of the battle while one of its steps runs. The tutorial installs the
    // query; without it no step is ever active.
    struct GuideFight {
        int colour = -1;        // -1: a random colour
        int idIndex = -1;       // the role index the step names, -1 when it names none
        std::string id;         // the role id ("kemuID") the step names, empty for none
    };
    using GuideFightQuery = std::function<bool(GuideFight& out)>;
    static void setGuideFightQuery(GuideFightQuery query);

    // The side of the player's current squad (camp 1 during a tutorial step: the squad the step
    // gives, which becomes the player's current squad). Null (logged) as below.
    static FightPlayerData* creatFightPlayerData(PlayerModel* player, int camp);
    // Whether the last side made replaced the player's squad for the tutorial (the battle layer
    // restores the squad when it closes); reading it clears it.
    static bool takeGuideSquadMade();
    // A side from the squad's roles, padded with robots to the squad size; null (logged) when an
    // entry is no role, a robot cannot be made or the grid is larger than the stride.
    static FightPlayerData* creatFightPlayerDataWithRoles(PlayerModel* player, LuaArray* roles, int camp);

    // At the battle's start: the squad's buffs are cleaned and its passive, leader and Aurin skills
    // used; the beads on the grid refresh their info and the health is full.
    void initFightData();
    // The opening fill of the grid (beginBeadNum counts the beads running in).
    void initBead();

    // ---- the creation queue -------------------------------------------------------------------
    BeadInfo getNowCreatBeadInfo() override;
    BeadInfo creatBeadInfo();
    int getNowBeadIndex();
    // A role whose bead left the grid can enter again.
    void returnRoleToPool(int roleIndex);
    // The queued beads, oldest first (the HUD shows them).
    std::vector<BeadInfo> getNextBeadInfos() const;
    // Squad size for the current battle: the number of role indexes.
    static int squadSize();
    // Forget the colours queued for the two sides of player-versus-player battles.
    static void clearPvpColorQueues();

    // ---- refill ----------------------------------------------------------------------------
    // Compacts the rows and brings in new beads; true when any bead moves.
    bool changeGrid();
    // Compacts every row toward the front; true when it met a part of a multi-cell bead.
    bool dropWholeBead(Bead* main, int row, int col);
    bool dropBead();

    // ---- linking ---------------------------------------------------------------------------
    // type and colour: the chain's bead type and colour so far (0: not set); a bead that differs
    // from a set one is refused.
    bool checkAddLineBead(const BeadChain& chain, Bead* bead, int type, int colour) const;
    bool changeActiveBead(BeadChain& chain, Bead* bead, int type, int colour);
    BeadChain getCanLinkLine(BeadChain chain, Cell start);
    BeadChain autoLinkLine();
    // Another chooser of automatic play's chain (the battle lab's searching player): given the side
    // and the walk's chain, it may put a longer valid chain in its place.
    using ChainSearch = std::function<void(const FightPlayerData& side, BeadChain& chain)>;
    static void setChainSearch(ChainSearch search);
    std::vector<Cell> getAllColorBeadPos() const;

    // ---- health ----------------------------------------------------------------------------
    int getHealth() const override { return getIntValueDic("pro_health"); }
    int getMaxHealth() const;
    // replace true stores the value, false adds it and keeps the result in [0, maximum];
    // dispatches "changeHealth" either way.
    void setHealth(int value, bool replace);
    // Health change of the battle's side of camp; "lost" (camp 1) or "win" (camp 2) at 0.
    static void changeByHurt(int value, int camp);
    void changeSideHealth(int value) override { changeByHurt(value, getCamp()); }
    void addPendingHealing(int amount) override { setIntValueDic("reHealth", amount, false); }
    void reHealthShow() override;

    // ---- waves and the end -----------------------------------------------------------------
    void cleanBuffByWave();
    void outFightData();

    // ---- the grid --------------------------------------------------------------------------
    static std::string getBeadKeyByPos(int row, int col);
    LuaDictionary* getFightBeadDic() const { return getDicValueDic("beadDic"); }
    LuaArray* getFightRoleArr() const { return getArrayValueDic("roleArr"); }
    Bead* getBeadAt(int row, int col) const override;
    // Stores the bead under the cell (none removes); the cell table follows.
    void setBeadAt(int row, int col, Bead* bead);
    void removeBeadAt(int row, int col) { setBeadAt(row, col, nullptr); }
    bool isBlocked(int row, int col) const;
    // A cell that can hold no bead (all are clear unless a grid editor blocks some).
    void setBlockedCell(int row, int col, bool blocked);
    int getReachCount(int row, int col) const { return reachCount[row][col]; }

    int getCamp() const { return getIntValueDic("camp"); }
    PlayerModel* getPlayerModel() const override { return playerModel; }
    LevelData* getLevelData() const { return levelData; }
    void setLevelData(LevelData* level) { levelData = level; }
    // The bead model cached per role index (filled by Bead::creatMe).
    LuaDictionary* getBeadModelDic() const override { return beadModelDic; }
    // The role at a role index of "roleArr", or none.
    RoleModel* getRoleAt(int roleIndex) const override;

    ~FightPlayerData() override;

private:
    FightPlayerData();
    // The tutorial step's squad, made the player's current one; none when the step gives none.
    static LuaArray* guideSquad(PlayerModel* player);
    static bool s_guideSquadMade;
    // A bead of this camp for the next queue entry, added to the battle; none when it cannot be made.
    Bead* makeBead();
    int takeFreeRole();
    // Ways to reach each cell from the top row (a blocked cell has none).
    void computeReachCount();
    bool inGrid(int row, int col) const;

    LuaDictionary* beadModelDic = nullptr;
    PlayerModel* playerModel = nullptr;  // retained: a new login may replace the player mid-battle
    LevelData* levelData = nullptr;      // plain: the scripts own levels
    int blockedCells[kMaxGrid][kMaxGrid] = {};
    int reachCount[kMaxGrid][kMaxGrid] = {};
    std::vector<std::string> nextColors;
    std::vector<std::string> nextRoleIndexes;
    std::map<int, std::string> rolePool;
    // The grid for the linking rules: plain pointers, "beadDic" holds the references.
    Bead* cells_[kMaxGrid][kMaxGrid] = {};
    int rows_ = 0, cols_ = 0;
};
