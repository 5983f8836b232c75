// The players the lab can put in automatic play's place: "auto" (the game's own chain, a walk from
// the first and last bead of each colour) and "greedy", which plays as a hand player who weighs
// every chain the link rule allows by what it does to the monsters: the heroes' attack at their
// places' chain rates, against each monster's shield, weak point, reflect and absorb, a monster the
// chain ends worth its attacks besides; healing chains by the health they give back. It aims the
// chain at the monster it weighed best (as touching that monster first does). Everything else
// automatic play does (skills, timing) stays the same.
#pragma once

#include <string>
#include <vector>

#include "Classes/battle/FightPlayerData.h"

namespace lab {

bool isPlayerName(const std::string& name);
// Sets the chain chooser of automatic play for this process; false for an unknown name.
bool usePlayer(const std::string& name);

// What the weighing reads of a chain's bead and of a monster (rates as fractions).
struct ChainBead {
    bool healing = false;
    int colour = 0, job = 0, attack = 0, recover = 0;
};
struct ChainTarget {
    int health = 0, attack = 0;
    double takenRate = 1;  // the damage-taken step (property 22)
    int shields = 0, shieldColour = 0;
    double shieldRate = 1;
    int weakPointJob = 0;
    double weakPointRate = 1;
    int reflectTarget = 0, reflectType = 1;
    double reflectRate = 0;
    int absorbTarget = 0, absorbType = 1;
    double absorbRate = 0;
};
struct ChainRules {
    std::vector<double> linkRates;  // the rate of each place in the chain, the first at 0
    double timeRate = 1;
    int minLink = 1;
    int missingHealth = 0;  // the side's health below its maximum
};

// What a chain is worth against the best of the targets (its index into bestTarget, -1 for none
// or a healing chain): damage up to the target's health, a kill's worth, shields broken, less what
// reflect and absorb give back.
double chainWorth(const std::vector<ChainBead>& chain, const std::vector<ChainTarget>& targets, const ChainRules& rules,
                  int* bestTarget);

// The longest valid chain of the side's board (the given chain when none is longer). The search is
// exhaustive up to a fixed number of steps per turn, so a battle plays the same every time.
void searchLongestChain(const FightPlayerData& side, FightPlayerData::BeadChain& chain);
// The greedy player: the chain of the same search worth most by chainWorth, aimed at its target.
void searchBestChain(const FightPlayerData& side, FightPlayerData::BeadChain& chain);

}  // namespace lab
