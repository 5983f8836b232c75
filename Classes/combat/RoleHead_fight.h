// One head of the player's line-up in the battle HUD: the role's picture, the countdown of its
// normal skill as a bar and a number, and the effects of skills and buffs that reach it. Touching a
// head opens its skill tip (Tips_skill).
#pragma once

#include <string>

#include "engine/scene/Layer.h"

namespace lune {
class TouchListener;
class UILoadingBar;
class UIWidget;
}  // namespace lune
class RoleModel;
class SkillData;
class Tips_skill;

class RoleHead_fight : public lune::Layer {
public:
    // The countdown label and bar are the HUD's widgets (either may be missing).
    static RoleHead_fight* create(lune::UIWidget* roundLabel, lune::UILoadingBar* strip);
    ~RoleHead_fight() override;

    void setModel(RoleModel* role);
    RoleModel* getModel() const { return role; }
    // The head fills a slot of this size: the view is shrunk (or grown) to it, keeping its
    // proportions, and the slot is where a touch opens the tip.
    void fitInto(lune::Size slot);
    void setHeadKind(int kind);
    int getHeadKind() const { return headKind; }
    void changeCDState(lune::Object* sender);
    void showBeSkillEff(lune::Object* skill);
    void cleanwBeSkillEff(lune::Object* buff);
    void showTips();
    void setMyState(int n) { myState = n; }
    void setMyStateJson(const std::string& json);
    void setMyStateFun() { myState = 0; }
    int getMyState() const { return myState; }

    bool touchBegan(lune::Point world);
    void touchEnded();

    lune::Node* getHeadView() const { return headView; }
    lune::UIWidget* getRoundLabel() const { return roundLabel; }
    lune::UILoadingBar* getStrip() const { return strip; }
    lune::Node* getReadyEff() const { return readyEff; }
    // The lasting effect of the last buff shown on the head, and its name ("" for none).
    lune::Node* getBuffEff() const { return buffEff; }
    const std::string& getBuffEffName() const { return buffEffName; }
    Tips_skill* getTips() const { return tips; }
    SkillData* skill() const;

    void onEnter() override;
    void onExit() override;

private:
    RoleHead_fight() = default;
    lune::Size shownSize() const;
    lune::Point centre() const;

    RoleModel* role = nullptr;  // retained
    lune::Node* headView = nullptr;
    lune::UIWidget* roundLabel = nullptr;
    lune::UILoadingBar* strip = nullptr;
    Tips_skill* tips = nullptr;  // retained
    lune::Node* buffEff = nullptr;
    std::string buffEffName;
    lune::Node* readyEff = nullptr;
    lune::Size slotSize;  // zero until fitted: the view's own size counts
    int headKind = 1;
    int myState = 0;
    lune::TouchListener* listener = nullptr;
};
