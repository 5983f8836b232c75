// What a turn waits for: the named steps over the shared counters, which of them end a wait, and
// the pending report a stalled battle prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/combat/TurnProgress.h"

namespace lune::test {
namespace {

enum class Step {
    kHeroSwept, kHeroLeft, kMonsterDied, kMonsterRemoved, kRefill, kBeadMoving, kBeadLanded, kBuffPhase, kBuffHit, kBuffHitLanded
};

// A step and, for the ones that can end a wait, whether it did.
struct Done {
    Step step;
    bool endsWait = false;
};

struct ProgressCase {
    const char* name;
    std::vector<Done> steps;
    const char* pending;
    bool notCounting = false;  // the board's moves are not being counted (-1)
};

bool run(const Done& d) {
    switch (d.step) {
        case Step::kHeroSwept: TurnProgress::heroSwept(); return false;
        case Step::kHeroLeft: return TurnProgress::heroLeft();
        case Step::kMonsterDied: TurnProgress::monsterDied(); return false;
        case Step::kMonsterRemoved: return TurnProgress::monsterRemoved();
        case Step::kRefill: TurnProgress::refillStarted(); return false;
        case Step::kBeadMoving: TurnProgress::beadMoving(); return false;
        case Step::kBeadLanded: return TurnProgress::beadLanded();
        case Step::kBuffPhase: TurnProgress::buffPhaseStarted(); return false;
        case Step::kBuffHit: TurnProgress::buffHitStarted(); return false;
        case Step::kBuffHitLanded: return TurnProgress::buffHitLanded();
    }
    return false;
}

using S = Step;
const ProgressCase kCases[] = {
    {"nothing pending at the start", {}, "heroes to leave 0, beads moving 0, monsters dying 0, buff hits 0"},
    {"the last of three heroes refills the grid",
     {{S::kHeroSwept}, {S::kHeroSwept}, {S::kHeroSwept}, {S::kHeroLeft, false}, {S::kHeroLeft, false}, {S::kHeroLeft, true}},
     "heroes to leave 0, beads moving 0, monsters dying 0, buff hits 0"},
    {"a hero leaving when none was counted still refills, and the count stays at 0",
     {{S::kHeroLeft, true}}, "heroes to leave 0, beads moving 0, monsters dying 0, buff hits 0"},
    {"the last bead to land hands the turn over",
     {{S::kRefill}, {S::kBeadMoving}, {S::kBeadMoving}, {S::kBeadLanded, false}, {S::kBeadLanded, true}},
     "heroes to leave 0, beads moving 0, monsters dying 0, buff hits 0"},
    {"a landing waits for a dying monster, whose leaving hands the turn over",
     {{S::kMonsterDied}, {S::kRefill}, {S::kBeadMoving}, {S::kBeadLanded, false}, {S::kMonsterRemoved, true}},
     "heroes to leave 0, beads moving 0, monsters dying 0, buff hits 0"},
    {"a monster leaving while a hero is still to leave waits for the hero",
     {{S::kHeroSwept}, {S::kMonsterDied}, {S::kMonsterRemoved, false}},
     "heroes to leave 1, beads moving 0, monsters dying 0, buff hits 0"},
    {"a monster leaving while beads move waits for them",
     {{S::kMonsterDied}, {S::kBeadMoving}, {S::kMonsterRemoved, false}, {S::kBeadLanded, true}},
     "heroes to leave 0, beads moving 0, monsters dying 0, buff hits 0"},
    {"two monsters dying: the second to leave hands the turn over",
     {{S::kMonsterDied}, {S::kMonsterDied}, {S::kMonsterRemoved, false}, {S::kMonsterRemoved, true}},
     "heroes to leave 0, beads moving 0, monsters dying 0, buff hits 0"},
    {"a move outside a refill is not counted",
     {{S::kBeadLanded, false}}, "heroes to leave 0, beads moving -1, monsters dying 0, buff hits 0", true},
    {"a bead moving when not counting starts the count at 1",
     {{S::kBeadMoving}}, "heroes to leave 0, beads moving 1, monsters dying 0, buff hits 0", true},
    {"the last buff hit to land ends the buff phase",
     {{S::kBuffPhase}, {S::kBuffHit}, {S::kBuffHit}, {S::kBuffHitLanded, false}, {S::kBuffHitLanded, true}},
     "heroes to leave 0, beads moving 0, monsters dying 0, buff hits 0"},
    {"a buff hit landing with none counted ends the phase and stays at 0",
     {{S::kBuffHitLanded, true}}, "heroes to leave 0, beads moving 0, monsters dying 0, buff hits 0"},
    {"the buff phase forgets hits started before it",
     {{S::kBuffHit}, {S::kBuffHit}, {S::kBuffPhase}}, "heroes to leave 0, beads moving 0, monsters dying 0, buff hits 0"},
    {"what is left is reported",
     {{S::kHeroSwept}, {S::kHeroSwept}, {S::kHeroLeft, false}, {S::kMonsterDied}, {S::kBuffHit}, {S::kBeadMoving}, {S::kBeadMoving}},
     "heroes to leave 1, beads moving 2, monsters dying 1, buff hits 1"},
};

TEST(TurnProgress, StepsTable) {
    for (const ProgressCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TurnProgress::reset();
        if (c.notCounting) moveBeadConst = -1;
        std::string got, want;
        for (const Done& d : c.steps) {
            got += run(d) ? "+" : "-";
            want += d.endsWait ? "+" : "-";
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(TurnProgress::pending(), c.pending);
    }
    TurnProgress::reset();
    moveBeadConst = -1;
}

// The counters the scripts and the tests name are the ones the steps change.
TEST(TurnProgress, StepsChangeTheNamedCounters) {
    TurnProgress::reset();
    TurnProgress::heroSwept();
    TurnProgress::monsterDied();
    TurnProgress::beadMoving();
    TurnProgress::buffHitStarted();
    EXPECT_EQ(deletNum, 1);
    EXPECT_EQ(enemyDiedNum, 1);
    EXPECT_EQ(moveBeadConst, 1);
    EXPECT_EQ(beadBehitByBuffConst, 1);
    TurnProgress::waveLeaving(3);
    EXPECT_EQ(enemyDiedNum, 3);
    EXPECT_TRUE(TurnProgress::buffHitsPending());
    TurnProgress::reset();
    EXPECT_EQ(TurnProgress::pending(), "heroes to leave 0, beads moving 0, monsters dying 0, buff hits 0");
    moveBeadConst = -1;
}

}  // namespace
}  // namespace lune::test
