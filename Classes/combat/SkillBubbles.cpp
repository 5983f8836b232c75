#include "Classes/combat/SkillBubbles.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Classes/battle/BattleBoard.h"
#include "Classes/combat/Bead.h"
#include "Classes/combat/BeadAttack.h"
#include "Classes/effects/SpriteBase.h"
#include "Classes/script/LuaDictionary.h"
#include "engine/scene/Node.h"
#include "engine/scene/Stage.h"

namespace SkillBubbles {

namespace {

constexpr float kGap = 3;
// The HUD's bands: the squad's at the bottom, the counters' at the top.
constexpr float kBottomBand = 170, kTopBand = 110;

bool clear(const lune::Rect& r, const std::vector<lune::Rect>& taken, const lune::Rect& room) {
    if (r.minX() < room.minX() || r.maxX() > room.maxX() || r.minY() < room.minY() || r.maxY() > room.maxY())
        return false;
    for (const lune::Rect& t : taken) {
        const lune::Rect i = r.intersection(t);
        if (i.size.width > 0.5f && i.size.height > 0.5f) return false;
    }
    return true;
}

// The drawn box of a node and what it holds, in `space`'s coordinates; the bubble and the role
// sprite (whose canvas reaches below the feet) are left out.
void addDrawn(lune::Node* n, lune::Node* space, lune::Rect& box, bool& any) {
    if (!n->isVisible() || n->tag() == BeadAttack::kBubbleTag || dynamic_cast<SpriteBase*>(n)) return;
    const lune::Size s = n->contentSize();
    if (s.width > 0 && s.height > 0) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (lune::Point c : {lune::Point(0, 0), lune::Point(s.width, 0), lune::Point(0, s.height), lune::Point(s.width, s.height)}) {
            const lune::Point p = space->convertToNodeSpace(n->convertToWorldSpace(c));
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        const lune::Rect r(x0, y0, x1 - x0, y1 - y0);
        box = any ? box.unionWith(r) : r;
        any = true;
    }
    for (lune::Node* c : n->children()) addDrawn(c, space, box, any);
}

}  // namespace

lune::Rect coveredBy(Bead* monster) {
    const lune::Size show = monster->getShowSize();
    const lune::Point at = monster->position();
    lune::Rect box(at.x - show.width / 2, at.y, show.width, show.height);
    bool any = true;
    if (lune::Node* space = monster->parent())
        for (lune::Node* c : monster->children()) addDrawn(c, space, box, any);
    return box;
}

lune::Rect choose(const lune::Rect& monster, lune::Size bubble, const std::vector<lune::Rect>& taken,
                  const lune::Rect& room, float& scale) {
    auto above = [&](float s) {
        const float w = bubble.width * s, h = bubble.height * s;
        const float x = std::clamp(monster.midX() - w / 2, room.minX(), room.maxX() - w);
        return lune::Rect(x, monster.maxY() + kGap, w, h);
    };
    auto besideTop = [&](float s) {
        const float w = bubble.width * s, h = bubble.height * s;
        return lune::Rect(monster.minX() - kGap - w, monster.maxY() - h, w, h);
    };
    auto besideMiddle = [&](float s) {
        const float w = bubble.width * s, h = bubble.height * s;
        return lune::Rect(monster.minX() - kGap - w, monster.midY() - h / 2, w, h);
    };
    auto besideLow = [&](float s) {
        const float w = bubble.width * s, h = bubble.height * s;
        return lune::Rect(monster.minX() - kGap - w, monster.minY(), w, h);
    };
    // Above the monster as large as fits; else beside it, as small as is still read, so that it
    // reaches over as little of the heroes' grid as it can.
    const std::vector<std::function<lune::Rect(float)>> candidates = {above, besideTop, besideMiddle, besideLow};
    const int aboveScales[] = {10, 9, 8, 7, 6, 5};
    const int besideScales[] = {6, 5, 7, 8, 9, 10};
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        for (int k : c == 0 ? aboveScales : besideScales) {
            const float s = static_cast<float>(k) / 10.0f;
            const lune::Rect r = candidates[c](s);
            if (clear(r, taken, room)) {
                scale = s;
                return r;
            }
        }
    }
    scale = 0.5f;
    return besideMiddle(0.5f);
}

void place(BattleBoard* battle) {
    if (!battle) return;
    std::vector<Bead*> monsters;
    for (int k = 1; k <= 4; ++k)
        if (Bead* e = battle->getEnemyInSlot(k)) monsters.push_back(e);
    if (monsters.empty()) return;
    // A wave still walking in (right of its resting column) is laid out where it will stand; the
    // battle places the bubbles again when it has arrived.
    const float x = monsters.front()->positionX();
    const float shift = x > kRestColumnX + 1 ? kRestColumnX - x : 0;
    std::vector<lune::Rect> taken;
    for (Bead* m : monsters) {
        lune::Rect r = coveredBy(m);
        r.origin.x += shift;
        taken.push_back(r);
    }
    // The screen between the HUD's bands, in the monsters' own space (the battle may be scaled,
    // or shifted by a shake).
    // A bubble keeps to the monsters' side when there is room (candidates are tried in order);
    // beside a crowded column it may reach over the heroes' last column, drawn over its beads.
    const lune::Size win = lune::Stage::instance().viewport().designSize();
    lune::Node* space = monsters.front()->parent();
    lune::Rect room(0, kBottomBand, win.width, win.height - kTopBand - kBottomBand);
    if (space) {
        const lune::Point a = space->convertToNodeSpace(lune::Point(room.minX(), room.minY()));
        const lune::Point b = space->convertToNodeSpace(lune::Point(room.maxX(), room.maxY()));
        room = lune::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    }
    // From the top monster down: the highest has the most room above it.
    std::vector<std::size_t> order(monsters.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return taken[a].maxY() > taken[b].maxY(); });
    for (std::size_t i : order) {
        Bead* m = monsters[i];
        lune::Node* bubble = m->getChildByTag(BeadAttack::kBubbleTag);
        if (!bubble || !bubble->isVisible()) continue;
        const lune::Size own = bubble->contentSize();
        if (own.width <= 0 || own.height <= 0) continue;
        float scale = 1;
        const lune::Rect at = choose(taken[i], own, taken, room, scale);
        taken.push_back(at);
        bubble->setScale(scale);
        const lune::Point centre(at.midX() - shift, at.midY());
        const lune::Point inBead = m->convertToNodeSpace(m->parent()->convertToWorldSpace(centre));
        const lune::Point a = bubble->anchorPoint();
        bubble->setPosition(inBead + lune::Point((a.x - 0.5f) * own.width * scale, (a.y - 0.5f) * own.height * scale));
    }
}

}  // namespace SkillBubbles
