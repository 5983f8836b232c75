#include "proj.linux/lab/LabPlayer.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "Classes/app/GameConfig.h"
#include "Classes/battle/BattleBoard.h"
#include "Classes/battle/FightLayer.h"
#include "Classes/battle/FightManage.h"
#include "Classes/combat/Bead.h"
#include "Classes/models/BeadModel.h"

namespace lab {

namespace {

// Paths tried per turn: a board of one colour holds far more simple paths than a turn can try.
constexpr long kSearchSteps = 200000;
constexpr int kMaxTargets = 4;

// A health point the side keeps is worth this many points of damage dealt.
constexpr double kHealWorth = 1.0;
// What ending a monster is worth beyond the damage: the attacks it no longer makes (rounds of its
// attack) ...
constexpr double kKillRounds = 4.0;
// ... and damage past its health, which the next heroes of the chain deal to another monster.
constexpr double kSpillWorth = 0.5;
// A hit of the front shield's colour takes a shield off: worth this many of the hit's own damage.
constexpr double kShieldBreakWorth = 1.0;

struct Search {
    std::vector<Bead::LinkFacts> facts;
    std::vector<std::vector<int>> next;  // the beads that may follow each bead
    std::vector<int> path, best;
    std::vector<char> used;
    std::function<double(const std::vector<int>&)> worth;  // none: the longest path is best
    double bestWorth = -1e300;
    long steps = 0;

    void consider() {
        if (!worth) {
            if (path.size() > best.size()) best = path;
            return;
        }
        // A later path only when strictly better, so the first of equals stays.
        const double w = worth(path);
        if (w > bestWorth || best.empty()) {
            bestWorth = w;
            best = path;
        }
    }

    void extend() {
        consider();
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

// The side's beads, each once (a bead over several cells counts once), in cell order.
std::vector<Bead*> boardBeads(const FightPlayerData& side) {
    std::vector<Bead*> beads;
    for (int r = 0; r < FightPlayerData::kMaxGrid; ++r) {
        for (int c = 0; c < FightPlayerData::kMaxGrid; ++c) {
            Bead* b = side.getBeadAt(r, c);
            if (!b || std::find(beads.begin(), beads.end(), b) != beads.end()) continue;
            beads.push_back(b);
        }
    }
    return beads;
}

std::vector<int> searchPaths(const std::vector<Bead*>& beads, Search& s) {
    for (Bead* b : beads) s.facts.push_back(b->linkFacts());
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
    return s.best;
}

bool triggers(int target, int type, int colour, int job) { return target > 0 && target == (type == 1 ? colour : job); }

}  // namespace

double chainWorth(const std::vector<ChainBead>& chain, const std::vector<ChainTarget>& targets, const ChainRules& rules,
                  int* bestTarget) {
    if (bestTarget) *bestTarget = -1;
    if (chain.empty()) return 0;
    const int n = static_cast<int>(chain.size());
    auto rate = [&rules](int place) {
        return place < static_cast<int>(rules.linkRates.size()) ? rules.linkRates[place] : (rules.linkRates.empty() ? 1.0 : rules.linkRates.back());
    };
    if (chain.front().healing) {
        double healed = 0;
        for (int i = 0; i < n; ++i) healed += chain[i].recover * rate(i) * rules.timeRate;
        return kHealWorth * std::min(healed, static_cast<double>(rules.missingHealth));
    }
    // A chain shorter than the rule asks for does not attack at all.
    if (n < rules.minLink) return 0;
    double best = -1e300;
    for (int t = 0; t < static_cast<int>(targets.size()); ++t) {
        const ChainTarget& m = targets[t];
        double dealt = 0, lost = 0, breaks = 0;
        int shields = m.shields;
        for (int i = 0; i < n; ++i) {
            const ChainBead& b = chain[i];
            double hit = b.attack * rate(i) * rules.timeRate * m.takenRate;
            if (shields > 0) hit *= m.shieldRate;
            if (m.weakPointJob > 0 && m.weakPointJob == b.job) hit *= m.weakPointRate;
            if (triggers(m.reflectTarget, m.reflectType, b.colour, b.job)) lost += hit * m.reflectRate;
            if (triggers(m.absorbTarget, m.absorbType, b.colour, b.job)) {
                lost += hit * m.absorbRate;  // the monster heals: as good as damage undone
                hit = 0;
            }
            if (shields > 0 && b.colour == m.shieldColour) {
                breaks += kShieldBreakWorth * hit;
                --shields;
            }
            dealt += hit;
        }
        double w = std::min(dealt, static_cast<double>(m.health)) + breaks - lost;
        if (dealt >= m.health) w += kKillRounds * m.attack + kSpillWorth * (dealt - m.health);
        if (w > best) {
            best = w;
            if (bestTarget) *bestTarget = t;
        }
    }
    return targets.empty() ? 0 : best;
}

bool isPlayerName(const std::string& name) { return name == "auto" || name == "greedy"; }

bool usePlayer(const std::string& name) {
    if (!isPlayerName(name)) return false;
    FightPlayerData::setChainSearch(name == "greedy" ? FightPlayerData::ChainSearch(searchBestChain)
                                                     : FightPlayerData::ChainSearch());
    return true;
}

void searchLongestChain(const FightPlayerData& side, FightPlayerData::BeadChain& chain) {
    const std::vector<Bead*> beads = boardBeads(side);
    Search s;
    const std::vector<int> best = searchPaths(beads, s);
    if (best.size() <= chain.size()) return;
    chain.clear();
    for (int i : best) chain.push_back(beads[i]);
}

void searchBestChain(const FightPlayerData& side, FightPlayerData::BeadChain& chain) {
    BattleBoard* board = BattleBoard::current();
    FightManage* rules = FightManage::getInstance();
    // Without monsters to weigh against (player versus player) the longest chain is kept.
    std::vector<ChainTarget> targets;
    std::vector<Bead*> targetBeads;
    if (board && rules && rules->getEnterType() != FightManage::kEnterPvp && rules->getEnterType() != FightManage::kEnterPvp2) {
        for (int k = 1; k <= 4; ++k) {
            Bead* e = board->getEnemyInSlot(k);
            BeadModel* m = e ? e->getBeadModel() : nullptr;
            if (!m || e->getIsDied() || m->getHealth() <= 0) continue;
            if (std::find(targetBeads.begin(), targetBeads.end(), e) != targetBeads.end()) continue;
            ChainTarget t;
            t.health = m->getHealth();
            t.attack = m->getAttack();
            t.takenRate = std::max(0.0, 1.0 - (m->getProNum(22) - 100.0) / 100.0);
            t.shields = m->getShildColorCount();
            t.shieldColour = m->getNowShildColor();
            t.shieldRate = m->getShildRate() / 100.0;
            t.weakPointJob = m->getWeakPoint();
            t.weakPointRate = m->getWeakPointRate() / 100.0;
            t.reflectTarget = m->getFangTarget();
            t.reflectType = m->getFangTargetType();
            t.reflectRate = m->getFangRate() / 100.0;
            t.absorbTarget = m->getXixueTarget();
            t.absorbType = m->getXixueTargetType();
            t.absorbRate = m->getXixueRate() / 100.0;
            targets.push_back(t);
            targetBeads.push_back(e);
            if (static_cast<int>(targets.size()) == kMaxTargets) break;
        }
    }
    if (targets.empty()) {
        searchLongestChain(side, chain);
        return;
    }
    ChainRules r;
    for (int i = 1; i <= FightPlayerData::kMaxGrid * FightPlayerData::kMaxGrid; ++i) r.linkRates.push_back(rules->getAttackLinkRate(i));
    r.minLink = std::max(1, minLinkNum);
    r.missingHealth = std::max(0, side.getMaxHealth() - side.getHealth());

    const std::vector<Bead*> beads = boardBeads(side);
    std::vector<ChainBead> all;
    for (Bead* b : beads) {
        ChainBead c;
        BeadModel* m = b->getBeadModel();
        c.healing = b->getBeadType() == Bead::kHealing;
        c.colour = b->getBeadColor();
        c.job = m ? m->getZhiye() : 0;
        c.attack = m ? m->getAttack() : 0;
        c.recover = m ? m->getRecover() : 0;
        all.push_back(c);
    }
    Search s;
    std::vector<ChainBead> scratch;
    s.worth = [&](const std::vector<int>& path) {
        scratch.clear();
        for (int i : path) scratch.push_back(all[i]);
        // Ties go to the longer chain: more beads leave the board for new ones.
        return chainWorth(scratch, targets, r, nullptr) + 1e-3 * static_cast<double>(path.size());
    };
    const std::vector<int> best = searchPaths(beads, s);
    if (best.empty()) return;
    chain.clear();
    scratch.clear();
    for (int i : best) {
        chain.push_back(beads[i]);
        scratch.push_back(all[i]);
    }
    // The chain's heroes aim at the monster it was weighed against, as a player touching it first.
    int target = -1;
    chainWorth(scratch, targets, r, &target);
    if (auto* layer = dynamic_cast<FightLayer*>(board); layer && target >= 0 && !scratch.front().healing)
        layer->setTargetBead(targetBeads[target]);
}

}  // namespace lab
