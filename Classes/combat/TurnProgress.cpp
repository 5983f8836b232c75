#include "Classes/combat/TurnProgress.h"

#include <algorithm>
#include <cstdio>

int moveBeadConst = -1;
int deletNum = 0;
int enemyDiedNum = 0;
int beadBehitByBuffConst = 0;

void TurnProgress::reset() {
    moveBeadConst = 0;
    enemyDiedNum = 0;
    deletNum = 0;
    beadBehitByBuffConst = 0;
}

void TurnProgress::heroSwept() { ++deletNum; }

bool TurnProgress::heroLeft() {
    --deletNum;
    if (deletNum >= 1) return false;
    deletNum = 0;
    return true;
}

void TurnProgress::monsterDied() { ++enemyDiedNum; }

void TurnProgress::waveLeaving(int monsters) { enemyDiedNum = monsters; }

bool TurnProgress::monsterRemoved() {
    --enemyDiedNum;
    // While heroes are still to leave, the last of them refills the grid and the turn goes on from there.
    if (deletNum >= 1) return false;
    deletNum = 0;
    return moveBeadConst == 0 && enemyDiedNum == 0;
}

void TurnProgress::refillStarted() { moveBeadConst = 0; }

void TurnProgress::beadMoving() { moveBeadConst = moveBeadConst < 0 ? 1 : moveBeadConst + 1; }

bool TurnProgress::beadLanded() {
    // -1: this move is not one of a refill's.
    if (moveBeadConst == -1) return false;
    const int was = moveBeadConst--;
    if (was > 1) return false;
    moveBeadConst = 0;
    return enemyDiedNum == 0;
}

void TurnProgress::buffPhaseStarted() { beadBehitByBuffConst = 0; }

void TurnProgress::buffHitStarted() { ++beadBehitByBuffConst; }

bool TurnProgress::buffHitLanded() {
    const int before = beadBehitByBuffConst;
    beadBehitByBuffConst = std::max(0, before - 1);
    return before <= 1;
}

std::string TurnProgress::pending() {
    char text[160];
    std::snprintf(text, sizeof text, "heroes to leave %d, beads moving %d, monsters dying %d, buff hits %d", deletNum,
                  moveBeadConst, enemyDiedNum, beadBehitByBuffConst);
    return text;
}
