/*
 * Draws the line through the beads the player has chained. Each "changeLine" event makes drawLine
 * compare the battle's chain length with shownCount, then add places, take one off or clear
 * everything. The pieces are children of this node and are also listed in two arrays: linePieces
 * has one entry per link and jointPieces two per bead. Those counts must hold, because stepping
 * back removes entries purely by their position at the end.
 */
#include "Classes/battle/LineEff.h"

#include <cmath>

#include "Classes/battle/FightLayer.h"
#include "Classes/combat/Bead.h"
#include "Classes/effects/EffBase.h"
#include "Classes/loader/GameVersion.h"
#include "Classes/script/EventData.h"
#include "Classes/script/LuaArray.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;
// Points are drawn above markers.
constexpr int kMarkerZ = 100;
constexpr int kPointZ = 101;

struct ChainLook {
    int colour;
    const char* line;
    const char* marker;
};
// Hero chains by colour; healing chains and anything else below.
constexpr ChainLook kHeroLooks[] = {
    {1, "lianjiexian_hong", "lianjiefangshi_hong"},
    {2, "lianjiexian_lan", "lianjiefangshi_lan"},
    {3, "lianjiexian_lv", "lianjiefangshi_lv"},
    {4, "lianjiexian_jin", "lianjiefangshi_huang"},
};

// The casts are unchecked, so these arrays may hold nodes only.
void removeAllFrom(lune::Array* arr) {
    for (lune::Object* o : arr->items()) static_cast<lune::Node*>(o)->removeFromParent();
    arr->removeAll();
}

}  // namespace

std::string LineEff::lineNameFor(int beadType, int colour) {
    if (beadType == Bead::kHealing) return "lianjiexian_xin";
    if (beadType == Bead::kHero)
        for (const ChainLook& l : kHeroLooks)
            if (l.colour == colour) return l.line;
    return "lianjiexian_hui";
}

// An empty name means no marker effect, which getLineByAngle turns into an empty node. Hero beads
// with a colour missing from the table get it too.
std::string LineEff::markerNameFor(int beadType, int colour) {
    if (beadType == Bead::kHealing) return "lianjiefangshi_fen";
    if (beadType == Bead::kHero)
        for (const ChainLook& l : kHeroLooks)
            if (l.colour == colour) return l.marker;
    return "";
}

LineEff* LineEff::create() { return lune::autoreleased(new LineEff()); }

// The arrays are made with new, so this object holds a reference to each and gives it up in the
// destructor.
LineEff::LineEff() : linePieces(new lune::Array()), jointPieces(new lune::Array()) {
    setAnchorPoint({0, 0});
    EventData::addEventListener(this, &LineEff::drawLine, "changeLine");
}

LineEff::~LineEff() {
    // Stops listening first, so no event can reach drawLine while the pieces are being torn down.
    EventData::removeAllEventListener(this);
    removeLines();
    linePieces->release();
    jointPieces->release();
}

void LineEff::removeLines() {
    removeAllFrom(linePieces);
    removeAllFrom(jointPieces);
    // With the count back at 0, the next event draws the chain from its first bead.
    shownCount = 0;
}

// Reads pieceName or markerName, which drawLine must have set before. The angle matters only for
// line pieces; markers are not turned.
lune::Node* LineEff::getLineByAngle(float angle, bool isMarker) {
    const std::string& name = isMarker ? markerName : pieceName;
    lune::Node* piece = name.empty() ? nullptr : EffBase::creatEffView(name, this, {0, 0}, 1, 12, true);
    // A missing effect still takes its place, so the lists stay in step with the chain.
    if (!piece) {
        piece = lune::Node::create();
        addChild(piece);
    }
    if (isMarker) {
        piece->setZOrder(kMarkerZ);
        jointPieces->add(piece);
    } else {
        piece->setRotation(-angle);
        linePieces->add(piece);
    }
    return piece;
}

lune::Node* LineEff::getGuideLineByAngle(float angle) {
    lune::Sprite* line = lune::Sprite::create(GameVersion::getResNameByName("ui/common/lineMain.png"));
    if (!line) line = lune::Sprite::create();
    // Diagonals are stretched by about the square root of 2, the diagonal of a unit square: 45
    // leaves a remainder and is stretched, 180 leaves none and is not.
    if (std::fmod(angle, 90.0f) != 0) line->setScaleX(1.414f);
    line->setRotation(-angle);
    return line;
}

void LineEff::drawLine(lune::Object*) {
    FightLayer* battle = FightLayer::getInstance(false);
    LuaArray* chain = battle ? battle->getLinkArr() : nullptr;
    // A chain that is absent, empty or not in link state 1 wipes the whole drawing.
    if (!battle || battle->getLinkState() != 1 || !chain || chain->count() == 0) {
        removeLines();
        return;
    }
    const int n = chain->count();
    if (n == 1 && shownCount == 0) lineState = 0;  // a new chain starts thin
    // Going from 3 beads to 2 takes off the last link and the last bead's marker and point.
    if (n < shownCount) {
        if (!linePieces->empty()) {
            static_cast<lune::Node*>(linePieces->lastObject())->removeFromParent();
            linePieces->removeLast();
        }
        for (int k = 0; k < 2 && !jointPieces->empty(); ++k) {
            static_cast<lune::Node*>(jointPieces->lastObject())->removeFromParent();
            jointPieces->removeLast();
        }
        shownCount = n;
        return;
    }
    if (n == shownCount) return;  // nothing joined (the event also comes for other changes)
    // Chosen anew whenever the chain grows; pieces already drawn keep their look.
    pieceName = lineNameFor(battle->getLinkBeadType(), battle->getNowColor());
    markerName = markerNameFor(battle->getLinkBeadType(), battle->getNowColor());
    // Normally one bead joined; a chain that grew by several at once gets all its places drawn.
    for (int place = shownCount + 1; place <= n; ++place) addPlace(chain, place);
    shownCount = n;
}

// Places count from 1, so place 3 is the bead at index 2 and its link starts at index 1. The first
// bead has no link.
void LineEff::addPlace(LuaArray* chain, int place) {
    auto* newest = static_cast<Bead*>(chain->getObjectAtIndex(place - 1));
    const lune::Point q = newest->getEffPos_parent();
    if (place > 1) {
        const lune::Point p = static_cast<Bead*>(chain->getObjectAtIndex(place - 2))->getEffPos_parent();
        const float dx = q.x - p.x, dy = q.y - p.y;
        // Cut to whole degrees. From (0, 0) to (60, 80) the angle is 53.13, cut to 53, the length
        // of 100 gives an x scale of 1, and the piece is centred on (30, 40).
        const float angle = static_cast<float>(static_cast<int>(std::atan2(dy, dx) * 180.0f / kPi));
        lune::Node* piece = getLineByAngle(angle, false);
        piece->setScale(std::sqrt(dx * dx + dy * dy) / 100.0f, lineState == 1 ? 1.2f : 0.6f);
        piece->setOpacity(204);
        piece->setPosition((p.x + q.x) / 2, (p.y + q.y) / 2);
    }
    // Always two entries per bead (an empty node where the chain has no marker effect), so taking
    // a bead off removes exactly its own two.
    lune::Node* marker = getLineByAngle(0, true);
    marker->setPosition(q);
    marker->setScale(0.8f);
    lune::Sprite* point = lune::Sprite::createWithSpriteFrameName("linkPoint.png");
    // An empty sprite stands in for a missing picture, so the bead still gets its second entry.
    if (!point) point = lune::Sprite::create();
    point->setPosition(q);
    point->setScale(0.8f);
    addChild(point, kPointZ);
    jointPieces->add(point);
}
