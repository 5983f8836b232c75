// The skill tip of a role head: name, description and cooldown of the skill, and, when it is ready,
// buttons to use it or cancel. While open, the beads the skill would reach glow and the battle's
// clock stands still.
#pragma once

#include <string>

#include "engine/scene/Layer.h"

namespace lune {
class TouchListener;
class UILayer;
class UIWidget;
}  // namespace lune
class HTMLLabelTTF;
class SkillData;

class Tips_skill : public lune::Layer {
public:
    static constexpr const char* kLayoutFile = "ui/UI_useSkill/UI_useSkill.ExportJson";
    static Tips_skill* create();
    // The cooling line of the tip: the language text "Skill_cd" with the rounds left at "{1}", or
    // without the placeholder the text, ":" and "current/cooldown".
    static std::string cooldownLine(const std::string& text, int current, int cooldown);
    ~Tips_skill() override;

    void initBySkillData(SkillData* skill);
    void updataSkillCD(lune::Object* sender);
    void beginShow();
    void outShow();
    void moveEvent(lune::Point p);
    // The height (of the panel's foot) at which the panel covers the fewest of the beads the skill
    // reaches: the screen's middle, above the squad's band or under the top band.
    float clearestHeight() const;
    void SelectedOk(lune::Object* sender);
    void SelectedCannel(lune::Object* sender);

    bool isNotReady() const { return notReady; }
    lune::UIWidget* widget(const char* name) const;
    SkillData* getSkill() const { return skill; }

    void onEnter() override;
    void onExit() override;

private:
    Tips_skill() = default;
    bool initMe();
    void setGlow(bool on);

    lune::UILayer* ui = nullptr;
    lune::UIWidget* root = nullptr;
    HTMLLabelTTF* info = nullptr;
    SkillData* skill = nullptr;  // retained
    bool notReady = false;
    bool listening = false;
    lune::TouchListener* listener = nullptr;
};
