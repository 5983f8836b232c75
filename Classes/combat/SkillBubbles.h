// Where the monsters' skill bubbles stand: each where it covers no monster, health bar, badge or
// other bubble, above its monster or else beside it, shrunk as far as half size to fit.
#pragma once

#include <vector>

#include "engine/core/Geometry.h"

class Bead;
class BattleBoard;

namespace SkillBubbles {

// The x at which a wave's column of monsters stands at rest (later waves walk in from the right).
constexpr float kRestColumnX = 520;

// Places the bubbles of the battle's current monsters.
void place(BattleBoard* battle);

// What a monster covers on the screen, in the battle layer's space: its figure's box, its health
// bar and its badges (the bubble left out).
lune::Rect coveredBy(Bead* monster);

// The bubble's place: the candidates tried in order for a bubble of the given size over a monster's
// box, each at scales 1 down to 0.5, the first one clear of `taken` and inside `room`; the scale
// chosen is written to `scale`. When none is clear the last candidate at half size is returned.
lune::Rect choose(const lune::Rect& monster, lune::Size bubble, const std::vector<lune::Rect>& taken,
                  const lune::Rect& room, float& scale);

}  // namespace SkillBubbles
