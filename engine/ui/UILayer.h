// A layer that holds widget trees and brings them the single touch.
//
// The layer has one listener with the touch dispatcher. A touch that begins on a touch-enabled,
// enabled, visible widget of its trees (the top-most drawn one, inside every clipping ancestor)
// goes to that widget; the layer then claims the touch, and with swallowing on (the default)
// nothing below the layer gets it. A touch that lands on no such widget is left to the others.
// While a child of a scroll view holds the touch, the scroll view takes it over once the finger
// travels along its direction (the child is cancelled). A widget that leaves the layer during a
// touch is cancelled at the next move or release; one whose layer leaves the scene or stops taking
// touches is cancelled at once.
#pragma once

#include <string>

#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace lune {

class TouchListener;

class UILayer : public Layer {
public:
    static UILayer* create();
    // Sized to the stage's design size.
    static UILayer* createFullScreen();
    ~UILayer() override;

    void addWidget(UIWidget* widget) { addChild(widget); }
    void removeWidget(UIWidget* widget) { removeChild(widget); }
    // The first widget of that name in the layer's trees.
    UIWidget* widgetByName(const std::string& name) { return findWidget(this, name); }

    bool swallowsTouches() const;
    void setSwallowsTouches(bool swallow);
    bool isTouchEnabled() const;
    void setTouchEnabled(bool on);
    TouchListener* touchListener() const { return listener_; }
    // The widget holding the current touch, if any.
    UIWidget* touchedWidget() const { return target_; }
    // The top-most widget that would take a touch beginning at a world point (null for none).
    UIWidget* widgetAt(Point world) const;

    // Leaving the scene cancels the widget holding the touch (the dispatcher no longer reaches it).
    void onExit() override;

private:
    void cancelHeld();
    UILayer();
    bool began(Touch* t);
    void moved(Touch* t);
    void ended(Touch* t, bool cancelled);
    bool holdsTarget() const;
    void dropTarget();

    TouchListener* listener_ = nullptr;
    UIWidget* target_ = nullptr;  // retained while a touch is held
};

}  // namespace lune
