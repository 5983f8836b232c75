// The players the lab can put in automatic play's place: "auto" (the game's own chain, a walk from
// the first and last bead of each colour) and "greedy", which searches the board for the longest
// chain the link rule allows. Everything else automatic play does (skills, timing) stays the same.
#pragma once

#include <string>

#include "Classes/battle/FightPlayerData.h"

namespace lab {

bool isPlayerName(const std::string& name);
// Sets the chain chooser of automatic play for this process; false for an unknown name.
bool usePlayer(const std::string& name);

// The longest valid chain of the side's board (the given chain when none is longer). The search is
// exhaustive up to a fixed number of steps per turn, so a battle plays the same every time.
void searchLongestChain(const FightPlayerData& side, FightPlayerData::BeadChain& chain);

}  // namespace lab
