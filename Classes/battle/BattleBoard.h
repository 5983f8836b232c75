// What the grid of a side and its beads need from the battle on screen: the side of each camp, the
// sub-layers beads put their parts on, the list of every bead of the battle, and the hand-overs of
// the turn loop (the other side's turn, the refill after an attack, a monster's death). The battle
// layer is the one implementation in the game; it registers itself with setCurrent while it lives.
#pragma once

#include "engine/core/Geometry.h"

namespace lune {
class Node;
}
class Bead;
class FightPlayerData;
class LuaArray;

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

    // The side of camp 1 or 2; null when that camp has none (the computer's monsters).
    virtual FightPlayerData* getFightPlayerData(int camp) = 0;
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
};
