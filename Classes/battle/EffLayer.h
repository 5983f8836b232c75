// The named layer "EFF_layer": holds the battle's passing effects, flashes every pressed button,
// runs the event bus's delayed dispatches as actions on itself and plays sounds for delayed actions.
#pragma once

#include <string>

#include "Classes/app/LayerBase.h"
#include "engine/core/Array.h"

class EffLayer : public LayerBase {
public:
    static EffLayer* create();
    ~EffLayer() override;

    // After `delay` seconds of game time, dispatches the event the bus keeps under `id`. The wait is
    // an action on this layer: it follows the time scale and stops if the layer is removed.
    void dispatcheventDelay(float delay, int id);
    // The white flash behind a pressed button ("pressBtn": a UI button or a menu item's image).
    void creatBtnEff(lune::Object* sender);
    // Takes away every press flash still under root (a pause stops the time they fade in).
    static void endFlashes(lune::Node* root);
    static constexpr const char* kFlashName = "pressFlash";
    // Target of delayed sound actions.
    void playSoundEff(lune::Node* node, const std::string& path);

    static constexpr const char* kFlashMatrix = "11,0,0,0,465,0,11,0,0,465,0,0,11,0,465,0,0,0,1,0";
    static constexpr float kFlashTime = 0.12f;

private:
    EffLayer();

    lune::Array* lineSprites;  // held for guide lines; empty in play
    bool confirmOpen = false;
    bool confirmAnswered = false;
};
