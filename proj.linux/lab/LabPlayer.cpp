#include "proj.linux/lab/LabPlayer.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Classes/combat/Bead.h"

namespace lab {

namespace {

// Paths tried per turn: a board of one colour holds far more simple paths than a turn can try.
constexpr long kSearchSteps = 200000;

struct Search {
    std::vector<Bead::LinkFacts> facts;
    std::vector<std::vector<int>> next;  // the beads that may follow each bead
    std::vector<int> path, best;
    std::vector<char> used;
    long steps = 0;

    void extend() {
        if (path.size() > best.size()) best = path;
        if (++steps > kSearchSteps) return;
        for (int j : next[path.back()]) {
            if (used[j]) continue;
            used[j] = 1;
            path.push_back(j);
            extend();
            path.pop_back();
            used[j] = 0;
            if (steps > kSearchSteps) return;
        }
    }
};

}  // namespace

bool isPlayerName(const std::string& name) { return name == "auto" || name == "greedy"; }

bool usePlayer(const std::string& name) {
    if (!isPlayerName(name)) return false;
    FightPlayerData::setChainSearch(name == "greedy" ? FightPlayerData::ChainSearch(searchLongestChain)
                                                     : FightPlayerData::ChainSearch());
    return true;
}

void searchLongestChain(const FightPlayerData& side, FightPlayerData::BeadChain& chain) {
    std::vector<Bead*> beads;
    Search s;
    for (int r = 0; r < FightPlayerData::kMaxGrid; ++r) {
        for (int c = 0; c < FightPlayerData::kMaxGrid; ++c) {
            Bead* b = side.getBeadAt(r, c);
            // A bead over several cells counts once.
            if (!b || std::find(beads.begin(), beads.end(), b) != beads.end()) continue;
            beads.push_back(b);
            s.facts.push_back(b->linkFacts());
        }
    }
    const int n = static_cast<int>(beads.size());
    s.next.assign(n, {});
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i != j && Bead::canLink(s.facts[j], s.facts[i])) s.next[i].push_back(j);
    s.used.assign(n, 0);
    for (int i = 0; i < n && s.steps <= kSearchSteps; ++i) {
        if (!Bead::canStart(s.facts[i])) continue;
        s.used[i] = 1;
        s.path = {i};
        s.extend();
        s.used[i] = 0;
    }
    if (s.best.size() <= chain.size()) return;
    chain.clear();
    for (int i : s.best) chain.push_back(beads[i]);
}

}  // namespace lab
