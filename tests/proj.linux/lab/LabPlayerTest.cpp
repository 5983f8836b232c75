// The greedy player's weighing of chains: which of two chains, and which monster, a hand player
// would choose on small fixed boards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "proj.linux/lab/LabPlayer.h"

namespace {

using lab::ChainBead;
using lab::ChainRules;
using lab::ChainTarget;

ChainBead hero(int colour, int job, int attack) {
    ChainBead b;
    b.colour = colour;
    b.job = job;
    b.attack = attack;
    return b;
}

ChainTarget monster(int health, int attack) {
    ChainTarget t;
    t.health = health;
    t.attack = attack;
    return t;
}

ChainRules rules() {
    ChainRules r;
    r.linkRates = {1.0, 1.1, 1.2, 1.3, 1.4};
    r.minLink = 1;
    return r;
}

TEST(LabPlayerWorth, AChainIsAimedWhereAHandPlayerWouldAimIt) {
    ChainTarget shielded = monster(1000, 50);
    shielded.shields = 2;
    shielded.shieldColour = 3;
    shielded.shieldRate = 0.4;
    ChainTarget weak = monster(1000, 50);
    weak.weakPointJob = 2;
    weak.weakPointRate = 2.0;
    ChainTarget reflecting = monster(1000, 50);
    reflecting.reflectTarget = 1;
    reflecting.reflectType = 1;  // answers red heroes
    reflecting.reflectRate = 0.5;
    ChainTarget absorbing = monster(1000, 50);
    absorbing.absorbTarget = 1;  // answers job 1
    absorbing.absorbType = 2;
    absorbing.absorbRate = 0.5;
    const ChainTarget plain = monster(1000, 50);
    struct Case {
        const char* what;
        std::vector<ChainBead> chain;
        std::vector<ChainTarget> targets;
        int aimed;
    };
    const std::vector<Case> cases = {
        {"the monster the chain ends, not the one it only scratches", {hero(1, 1, 100), hero(1, 1, 100)},
         {monster(5000, 50), monster(200, 50)}, 1},
        {"of two it can end, the one that hits harder", {hero(1, 1, 100), hero(1, 1, 100)},
         {monster(150, 20), monster(150, 90)}, 1},
        {"an open monster before a shielded one", {hero(1, 1, 100), hero(1, 1, 100)}, {shielded, plain}, 1},
        {"a weak point its heroes' job strikes", {hero(2, 2, 100), hero(2, 2, 100)}, {plain, weak}, 1},
        {"a monster that does not reflect the chain's colour", {hero(1, 1, 100), hero(1, 1, 100)}, {reflecting, plain}, 1},
        {"a monster that does not absorb the chain's job", {hero(2, 1, 100), hero(2, 1, 100)}, {absorbing, plain}, 1},
        {"a reflecting monster when the chain's colour is not the one it answers", {hero(2, 1, 100), hero(2, 1, 100)},
         {reflecting, monster(2000, 10)}, 0},
    };
    for (const Case& c : cases) {
        int aimed = -2;
        const double w = lab::chainWorth(c.chain, c.targets, rules(), &aimed);
        EXPECT_EQ(aimed, c.aimed) << c.what;
        EXPECT_GT(w, 0) << c.what;
    }
}

TEST(LabPlayerWorth, TheChainThatFinishesAMonsterOrBreaksItsShieldIsWorthMore) {
    const ChainRules r = rules();
    // Two chains of one bead against a monster of 150 health: the strong hero ends it.
    const std::vector<ChainTarget> one = {monster(150, 80)};
    EXPECT_GT(lab::chainWorth({hero(1, 1, 160)}, one, r, nullptr), lab::chainWorth({hero(2, 2, 140)}, one, r, nullptr));
    // A shorter chain that ends the monster beats a longer one that leaves it standing.
    const std::vector<ChainTarget> low = {monster(200, 80)};
    EXPECT_GT(lab::chainWorth({hero(1, 1, 210)}, low, r, nullptr),
              lab::chainWorth({hero(2, 2, 60), hero(2, 2, 60), hero(2, 2, 60)}, low, r, nullptr));
    // The shield's colour breaks it; another colour of the same attack does not.
    ChainTarget shielded = monster(5000, 50);
    shielded.shields = 1;
    shielded.shieldColour = 4;
    shielded.shieldRate = 0.5;
    EXPECT_GT(lab::chainWorth({hero(4, 1, 100), hero(4, 1, 100)}, {shielded}, r, nullptr),
              lab::chainWorth({hero(3, 1, 100), hero(3, 1, 100)}, {shielded}, r, nullptr));
    // A chain under the rule's length does not attack; healing is worth the health it gives back.
    ChainRules three = r;
    three.minLink = 3;
    EXPECT_EQ(lab::chainWorth({hero(1, 1, 500), hero(1, 1, 500)}, one, three, nullptr), 0);
    ChainBead heal;
    heal.healing = true;
    heal.recover = 100;
    ChainRules hurt = r;
    hurt.missingHealth = 150;
    int aimed = 7;
    EXPECT_DOUBLE_EQ(lab::chainWorth({heal, heal}, one, hurt, &aimed), 150);
    EXPECT_EQ(aimed, -1);
    EXPECT_EQ(lab::chainWorth({heal, heal}, one, r, nullptr), 0);
}

}  // namespace
