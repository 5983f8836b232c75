// The menu the scripts build their buttons from. It fires only on a tap: the item activates when
// the finger is released less than 20 points from where it went down on both axes. It never
// swallows, so a scroll view under it still scrolls with a drag that began on an item.
#pragma once

#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"

namespace lune {
class Touch;
class TouchListener;
}  // namespace lune

class UILuaButton : public lune::Layer {
public:
    // A release this far or farther from the start on either axis is a drag, not a tap.
    static constexpr float kTapSlop = 20;

    static UILuaButton* create();
    UILuaButton();
    ~UILuaButton() override;

    void addItem(lune::MenuItem* item) { addChild(item); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    // The enabled, visible item under a world point, the last added first (null for none).
    lune::MenuItem* itemAt(lune::Point world) const;
    lune::MenuItem* selectedItem() const { return selected_; }
    bool isTracking() const { return tracking_; }
    lune::TouchListener* touchListener() const { return listener_; }

private:
    bool began(lune::Touch* t);
    void moved(lune::Touch* t);
    void ended(lune::Touch* t);
    void cancelled();
    void select(lune::MenuItem* item);

    lune::TouchListener* listener_ = nullptr;
    lune::MenuItem* selected_ = nullptr;  // retained while set
    bool tracking_ = false;
    bool enabled_ = true;
};
