// The picture item the game's menus hold: a normal and a selected picture, and a target the
// callback works on. Owners that go away before the item clear the target (setTargetNull) so a
// late press reaches nobody.
#pragma once

#include <string>

#include "engine/scene/Menu.h"

class MyMenuItem : public lune::MenuItem {
public:
    // The selector runs on activation while the target is set; the target is not retained (it
    // usually owns the item). Null when normal is null.
    static MyMenuItem* create(lune::Node* normal, lune::Node* selected, lune::Object* target, Callback selector);
    // Pictures from cached sprite frames; null when the normal frame is missing. An empty or
    // missing selected frame leaves the item without a selected picture.
    static MyMenuItem* createWithFrames(const std::string& normalFrame, const std::string& selectedFrame,
                                        lune::Object* target, Callback selector);

    lune::Object* getTarget() const { return target_; }
    // After this the item fires nothing (the selector and what it holds are dropped too).
    void setTargetNull();

    lune::Node* normalImage() const { return normal_; }
    lune::Node* selectedImage() const { return selectedImg_; }

    // Shows the selected picture and posts "pressBtn" with the normal one, as the engine's picture
    // items do (the press sound listens to it).
    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;
    void activate() override;

private:
    MyMenuItem() = default;
    void updateImages();

    lune::Object* target_ = nullptr;
    lune::Node* normal_ = nullptr;       // child
    lune::Node* selectedImg_ = nullptr;  // a child while set
};
