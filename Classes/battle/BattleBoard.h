// What the grid of a side and its beads need from the battle on screen: the side of each camp, the
// sub-layers beads put their parts on, the list of every bead of the battle, and the hand-overs of
// the turn loop (the other side's turn, the refill after an attack, a monster's death); what the
// attacks and hits ask of it (the clock their waits run on, the aim, the HUD's hit counters, the
// shakes); and what the heroes' heads and skill tips ask. The battle layer is the one
// implementation in the game; it registers itself with setCurrent while it lives.
#pragma once

#include "engine/core/Geometry.h"

namespace lune {
class Node;
}
class Bead;
class FightPlayerData;
class LuaArray;
class LuaDictionary;
class PlayerModel;
class RoleModel;

// What the combatants ask of one side (FightPlayerData is the one implementation): the next bead of
// its queue, its grid and squad, and its shared health.
class BattleSide {
public:
    // The next bead to enter: colour 0 asks for a healing bead; role index -1 when none is free.
    struct BeadInfo {
        int colour;
        int roleIndex;
    };

    // Takes the next entry of the creation queue.
    virtual BeadInfo getNowCreatBeadInfo() = 0;
    // The bead model cached per role index (filled by Bead::creatMe); the role at a role index.
    virtual LuaDictionary* getBeadModelDic() const = 0;
    virtual RoleModel* getRoleAt(int roleIndex) const = 0;
    virtual Bead* getBeadAt(int row, int col) const = 0;
    virtual PlayerModel* getPlayerModel() const = 0;

    virtual int getHealth() const = 0;
    // A health change of the side; "lost" (camp 1) or "win" (camp 2) at 0.
    virtual void changeSideHealth(int value) = 0;
    // Healing held back until reHealthShow takes it into the health and shows it.
    virtual void addPendingHealing(int amount) = 0;
    virtual void reHealthShow() = 0;

protected:
    ~BattleSide() = default;
};

class BattleBoard {
public:
    // The sub-layers, in drawing order.
    enum SubLayer : int { kBackground = 0, kShadow, kBeads, kInfo, kLine, kEffect, kTop };
    // Places of the HUD that loot and healing fly to.
    enum HudPlace : int { kHudHealthBar = 0, kHudBoxCounter, kHudMoneyCounter };

    virtual ~BattleBoard() = default;

    // The board of the battle in progress, or null.
    static BattleBoard* current();
    static void setCurrent(BattleBoard* board);

    // The side of camp 1 or 2; null when that camp has none (the computer's monsters). getSide is
    // the same side as the combatants see it.
    virtual FightPlayerData* getFightPlayerData(int camp) = 0;
    virtual BattleSide* getSide(int camp) = 0;
    virtual lune::Node* getSubLayer(SubLayer which) = 0;
    // Every bead of the battle, both sides, with the cells of multi-cell monsters.
    virtual LuaArray* getAllBeadArr() = 0;
    // Adds the bead to the battle's list and, with addToLayer, to the bead sub-layer.
    virtual void addBead(Bead* bead, bool addToLayer) = 0;
    // The layer's vertical scale (0.8 in player-versus-player battles).
    virtual float getLayerScaleY() const = 0;

    // The other side's turn.
    virtual void enemyAction() = 0;
    // The last bead of an attack has left the grid of camp: refill it and hand over.
    virtual void changeGrid(int camp) = 0;
    // A monster finished dying: forget it as the touched target and count the kill.
    virtual void enemyRemoved(Bead* monster) = 0;
    // Half-way through a friend's boss's transformation.
    virtual void friendBossChangeBodyFun() = 0;

    // Where on "FightUIEff_layer" the HUD shows the place; HUD counters refresh with refreshDrops.
    virtual lune::Point getHudPoint(HudPlace place) const = 0;
    virtual void refreshDrops() = 0;

    // ---- attacks and hits ------------------------------------------------------------------
    // The node the fight's waits run on, so a bead that leaves early cuts no wait short; it is
    // running exactly while the battle is on screen. It shakes as a whole for the special attack.
    virtual lune::Node* getBattleNode() = 0;
    // The monster the player aimed at, or null; the monster standing in slot 1 to 4, or null.
    virtual Bead* getTargetBead() const = 0;
    virtual Bead* getEnemyInSlot(int slot) const = 0;
    // The length of the chain attacking (a hit on the other side scores by it).
    virtual int getChainLength() const = 0;
    // The tutorial's squad plays: hits are neither dodged, blocked nor critical.
    virtual bool isGuideSquad() const = 0;
    // The monsters' buffs are ticking before their attacks; the last tick's hit hands over.
    virtual bool isEnemyBuffPhase() const = 0;
    // A monster's health ran out (it leaves once the hits aimed at it have landed).
    virtual void deleteEnemy(Bead* monster) = 0;
    // The HUD's counters of the attack: hits on monsters and the damage they took.
    virtual void setHitNums(int n, bool replace) = 0;
    virtual void setTotalHurt(int n, bool replace) = 0;
    // The screen shakes (a critical hit, a skill's first hit); the special attack's backdrop.
    virtual void shakeSceen() = 0;
    virtual void showBishaBg() = 0;
    virtual void removeBishaBg() = 0;

    // ---- heads and skill tips --------------------------------------------------------------
    // Skills queued for automatic play (never null); whether a chain is being drawn (0: none).
    virtual LuaArray* getAutoSkillArr() const = 0;
    virtual int getLinkState() const = 0;
    // A skill tip is open over the battle.
    virtual void setTipOpen(bool open) = 0;
};
