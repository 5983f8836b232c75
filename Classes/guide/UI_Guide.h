// The tutorial's layer: it dims the screen but for the area the current step points at, shows the
// hand that traces a chain or the arrow (with its bubble), filters touches (inside an area they go
// through to the game, outside they are swallowed) and completes the step when its request comes.
#pragma once

#include <string>

#include "Classes/guide/GuideData.h"
#include "engine/core/Geometry.h"
#include "engine/scene/Layer.h"

namespace lune {
class TouchListener;
class Touch;
}

class UI_Guide : public lune::Layer {
public:
    static constexpr int kTagHand = 10001;
    static constexpr int kZOrder = 10;
    // Inside the layer: the mask under the bubble, the bubble under the arrow and the hand.
    static constexpr int kMaskZ = -2;
    static constexpr int kBubbleZ = -1;

    static UI_Guide* getInstance(bool create);

    // Shows a step (none: the scripts' current step); without one the layer leaves the screen.
    void updataData(GuideData* step = nullptr);
    // The request (0 a released chain or a tap, 30 a skill tip shown, 31 a skill chosen) to the
    // step awaiting it, when a guide layer exists.
    static void checkNextGuide(int request, const std::string& text);
    void nextGuide(int request, const std::string& text);
    static void clearGuide();
    // One rectangle instead of the step's areas, drawn again with the talk dialog's mask.
    void reSetGuide(int x, int y, int width, int height);

    // A broken step (a cell off the grid, a chain no bead can follow, an enemy slot that is empty):
    // logged, the tutorial is ended through the scripts and the screen is given back.
    static void abandonTutorial(const std::string& why);
    // With a guided chain shown while the player may draw: whether the grid can take it (ends the
    // tutorial, as above, when it cannot).
    static bool checkPathPlayable();

    GuideData* getGuideData() const { return guideData; }
    int getTouchedRectIndex() const { return touchedRectIndex; }
    lune::Node* getTipsHolder() const { return tipsHolder; }

    // Whether a guide layer is on screen, and whether it shows a guided chain.
    static bool isMaskShown();
    static GuideData* shownPath();

    // For automatic play (the battle runner): one touch along the shown step, a second after it
    // showed: the guided chain drawn cell by cell, a tap inside the single area, or a tap anywhere.
    // False when there was nothing to do yet.
    static bool autoTouch();

    // What a touch beginning at a world point does: claimed (swallowed) or let through.
    bool claimsTouchAt(lune::Point world);

    // The hand's time from one centre to the next for n areas.
    static float handMoveSeconds(int n);
    // Where the arrow goes for an area on a window of w by h: its position (truncated) and rotation.
    struct ArrowPlace {
        lune::Point position;
        float rotation;
        float angle;  // radians, from the arrow to the area's centre
    };
    static ArrowPlace arrowPlaceFor(const lune::Rect& area, lune::Size arrow, lune::Size window, int arrowPos);

    // The dim mask with one hole: a window-sized render texture added to parent.
    static void drawHole(lune::Node* parent, const lune::Rect& area);

    void onEnter() override;
    void onExit() override;

private:
    UI_Guide();
    ~UI_Guide() override;
    void creatMask();
    void drawHand();
    void drawArrow(const lune::Rect& area);
    // Fills the areas of a path step from its cells; false (logged) when a cell or enemy is missing.
    bool areasFromPath();
    void setStep(GuideData* step);
    void pauseBattle(bool on);

    int touchedRectIndex = -1;
    GuideData* guideData = nullptr;
    lune::Node* tipsHolder = nullptr;
    lune::TouchListener* listener = nullptr;
    bool battlePaused = false;
    bool areasFromCells = false;
    double shownAt = 0;
    static UI_Guide* s_instance;
};
