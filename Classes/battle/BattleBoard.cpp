/*
 * Holds the pointer to the current board without owning it.
 */
#include "Classes/battle/BattleBoard.h"

namespace {
BattleBoard* s_current = nullptr;
}

BattleBoard* BattleBoard::current() { return s_current; }

void BattleBoard::setCurrent(BattleBoard* board) { s_current = board; }
