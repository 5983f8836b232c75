// The chain being drawn: one coloured line piece between each pair of linked beads and two markers
// on every linked bead, kept in step with the battle layer's chain on "changeLine". Also makes the
// straight guide lines of the tutorial mask.
#pragma once

#include <string>

#include "engine/core/Array.h"
#include "engine/scene/Layer.h"

class LuaArray;

class LineEff : public lune::Layer {
public:
    static LineEff* create();
    ~LineEff() override;

    // Brings the pieces in step with the battle layer's chain (one bead on or off per event).
    void drawLine(lune::Object* sender);
    // A marker (isMarker) or a line piece turned by -angle degrees, added at (0, 0) and listed.
    lune::Node* getLineByAngle(float angle, bool isMarker);
    // "ui/common/lineMain.png" turned by -angle; diagonals are stretched by 1.414.
    static lune::Node* getGuideLineByAngle(float angle);
    void steState(int state) { lineState = state; }
    int getLineState() const { return lineState; }
    void removeLines();

    lune::Array* getLinePieces() const { return linePieces; }
    lune::Array* getJointPieces() const { return jointPieces; }
    int getShownCount() const { return shownCount; }
    // The piece and marker effect names of a chain of that bead type and colour (marker empty
    // when there is none).
    static std::string lineNameFor(int beadType, int colour);
    static std::string markerNameFor(int beadType, int colour);

private:
    LineEff();
    void addPlace(LuaArray* chain, int place);

    lune::Array* linePieces;
    lune::Array* jointPieces;
    int shownCount = 0;
    int lineState = 0;
    std::string pieceName;
    std::string markerName;
};
