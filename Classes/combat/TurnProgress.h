#pragma once
// What a turn still waits for before the battle moves on: heroes still to leave after their
// attack, beads still moving into their cells after a refill, dying monsters still to leave, and
// hits started by buffs still to land. The counters keep their names for the scripts' and the
// tests' sake, but they change only through the named steps below; each step that ends a wait says
// so, and its caller starts what comes next.
#include <string>

// Beads still moving after a refill (-1 when not counting).
extern int moveBeadConst;
// Heroes (and healing beads) of the chain still to leave the grid.
extern int deletNum;
// Monsters whose health ran out, still to leave.
extern int enemyDiedNum;
// Hits started by buffs in the other side's buff phase, still to land.
extern int beadBehitByBuffConst;

class TurnProgress {
public:
    // A new battle: nothing pending, the refill counted.
    static void reset();

    // A bead of the chain was swept off the grid; it leaves once it has acted.
    static void heroSwept();
    // A bead of the chain has left; true when it was the last, so the grid refills.
    static bool heroLeft();

    // A monster's health ran out.
    static void monsterDied();
    // Every monster of the wave goes at once.
    static void waveLeaving(int monsters);
    // A dying monster has left; true when nothing else is pending, so the other side acts.
    static bool monsterRemoved();

    // The refill starts (and nothing has moved yet).
    static void refillStarted();
    // A bead starts moving to its cell.
    static void beadMoving();
    // A bead reached its cell; true when it was the last and no monster is dying, so the other
    // side acts.
    static bool beadLanded();

    // The other side's buff phase starts with no buff hit on its way.
    static void buffPhaseStarted();
    static void buffHitStarted();
    // A buff's hit landed; true when it was the last, so the other side acts.
    static bool buffHitLanded();
    static bool buffHitsPending() { return beadBehitByBuffConst > 0; }

    // What is still pending, e.g. "heroes to leave 1, beads moving 0, monsters dying 0, buff hits 1".
    static std::string pending();
};
