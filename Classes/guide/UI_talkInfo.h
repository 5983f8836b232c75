// The talk dialog of tutorial steps: a speaker on the left or right with a name, a portrait and a
// line of text, over a mask that leaves the step's area open. A tap completes the step (request 0)
// unless the step says otherwise.
#pragma once

#include "Classes/guide/GuideData.h"
#include "engine/core/Geometry.h"
#include "engine/scene/Layer.h"

namespace lune {
class TouchListener;
class UIWidget;
class UILayer;
class Sprite;
}

class UI_talkInfo : public lune::Layer {
public:
    static constexpr int kTagRole = 111;
    static constexpr int kZOrder = 100;

    static UI_talkInfo* getInstance(bool create);

    void updataData();
    void updataMask();
    // The dialog and its widget layer shown or hidden together.
    void setShown(bool shown);
    bool isShown() const;
    // Leaves the screen (and so goes, unless someone else holds it).
    void takeOffScreen();

    GuideData* getGuideData() const { return guideData; }
    lune::UIWidget* getTalkWidget() const { return talkWidget; }
    lune::Node* getTalkLayer() const { return talkLayer; }
    lune::Node* getMaskHolder() const { return maskHolder; }

    void onEnter() override;
    void onExit() override;

    // Whether a touch ending at a world point completes the step.
    bool completesAt(lune::Point world) const;

private:
    UI_talkInfo();
    ~UI_talkInfo() override;
    void showPortrait(int side);

    GuideData* guideData = nullptr;
    lune::Node* maskHolder = nullptr;
    lune::Sprite* dimSprite = nullptr;
    lune::Point touchPoint;
    lune::Layer* talkLayer = nullptr;
    lune::UIWidget* talkWidget = nullptr;
    lune::TouchListener* listener = nullptr;
    static UI_talkInfo* s_instance;
};
