// A one-item menu for the game's buttons. Unlike the engine's menu it tolerates a finger that
// wanders a little: the press holds until the finger is more than 40 points from where it went
// down (or for good with setClickWithMove), and the button never swallows the touch, so what lies
// below still hears it.
#pragma once

#include <string>

#include "Classes/widgets/MyMenuItem.h"
#include "engine/scene/Layer.h"

namespace lune {
class Touch;
class TouchListener;
}  // namespace lune

class MyButton : public lune::Layer {
public:
    // How far the finger may travel from the start before the press is given up.
    static constexpr float kGiveUpDistance = 40;

    // The item shows the two named sprite frames; null when the normal frame is missing.
    static MyButton* creatMyButton(const std::string& normalFrame, const std::string& selectedFrame,
                                   lune::Object* target, lune::MenuItem::Callback selector, bool swallow);
    // The item shows the two nodes and the button takes the item's size; null when normal is null.
    static MyButton* creatMyButton(lune::Node* normalNode, lune::Node* selectedNode, lune::Object* target,
                                   lune::MenuItem::Callback selector, bool swallow);
    ~MyButton() override;

    // Keeps the press however far the finger travels.
    void setClickWithMove(bool flag) { clickWithMove_ = flag; }
    bool isClickWithMove() const { return clickWithMove_; }

    MyMenuItem* item() const { return item_; }
    // The item under the finger during a press (null otherwise, and after the press was given up).
    lune::MenuItem* selectedItem() const { return selected_; }
    bool isTracking() const { return tracking_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    // The swallow flag the button was made with. The button's listener never swallows.
    bool swallowRequested() const { return swallow_; }
    lune::TouchListener* touchListener() const { return listener_; }

private:
    MyButton();
    static MyButton* withItem(MyMenuItem* item, bool swallow);
    lune::MenuItem* itemAt(lune::Point world) const;
    bool began(lune::Touch* t);
    void moved(lune::Touch* t);
    void ended();
    void cancelled();
    void select(lune::MenuItem* item);

    MyMenuItem* item_ = nullptr;        // child
    lune::MenuItem* selected_ = nullptr;  // retained while set
    lune::TouchListener* listener_ = nullptr;
    lune::Point start_;
    bool gaveUp_ = false;
    bool clickWithMove_ = false;
    bool tracking_ = false;
    bool enabled_ = true;
    bool swallow_ = false;
};

// Whether the node and every node above it are visible.
bool nodeAndAncestorsVisible(const lune::Node* node);
// Whether a visible, enabled item's own rectangle holds the world point.
bool menuItemTakes(const lune::MenuItem* item, lune::Point world);
// Moves the selection (held retained in `selected`) to item, unselecting the old one.
void moveSelection(lune::MenuItem*& selected, lune::MenuItem* item);
