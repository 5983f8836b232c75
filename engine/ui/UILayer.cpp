/*
 * Routes the one touch the listener reports to a widget in the layer's trees. A beginning touch is
 * hit-tested with pick and offered to the widget found; if that widget accepts, it stays retained
 * in target_ until the touch ends, is cancelled or passes to a scroll view. Moves and releases go
 * to target_ alone and do nothing while it is null. The touch callbacks hold the layer and the
 * widget for the length of the call, since handlers run inside it.
 */
#include "engine/ui/UILayer.h"

#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Stage.h"
#include "engine/ui/ScrollView.h"

namespace lune {

namespace {

bool isBelow(const Node* n, const Node* ancestor) {
    for (const Node* p = n; p; p = p->parent())
        if (p == ancestor) return true;
    return false;
}

// Top-most first: the children drawn over the node, the node, then the children under it.
UIWidget* pick(Node* n, Point world) {
    // A hidden node takes its whole subtree out of the search, because its children are not
    // visited either.
    if (!n->isVisible()) return nullptr;
    auto* w = dynamic_cast<UIWidget*>(n);
    if (w && w->clipsChildren() && !w->hitTest(world)) return nullptr;
    const auto& kids = n->children();
    auto it = kids.rbegin();
    // The order relies on children() being in drawing order. With children at z -1, 0 and 5, the
    // ones at 5 and 0 are tried, then the node itself, then the one at -1.
    for (; it != kids.rend() && (*it)->zOrder() >= 0; ++it)
        if (UIWidget* found = pick(*it, world)) return found;
    if (w && w->isTouchEnabled() && w->isEnabled() && w->hitsPoint(world)) return w;
    for (; it != kids.rend(); ++it)
        if (UIWidget* found = pick(*it, world)) return found;
    return nullptr;
}

}  // namespace

UILayer* UILayer::create() { return autoreleased(new UILayer()); }

UILayer* UILayer::createFullScreen() {
    UILayer* l = create();
    l->setContentSize(Stage::instance().viewport().designSize());
    return l;
}

UILayer::UILayer() {
    listener_ = TouchListener::create();
    listener_->retain();
    listener_->swallow = true;
    listener_->onBegan = [this](Touch* t) { return began(t); };
    listener_->onMoved = [this](Touch* t) { moved(t); };
    listener_->onEnded = [this](Touch* t) { ended(t, false); };
    listener_->onCancelled = [this](Touch* t) { ended(t, true); };
    TouchDispatcher::instance().addListener(listener_, this);
}

UILayer::~UILayer() {
    // The callbacks capture this, so the listener must leave the dispatcher before the layer is
    // gone.
    TouchDispatcher::instance().removeListener(listener_);
    releaseAndClear(listener_);
    releaseAndClear(target_);
}

bool UILayer::swallowsTouches() const { return listener_->swallow; }
void UILayer::setSwallowsTouches(bool swallow) { listener_->swallow = swallow; }
bool UILayer::isTouchEnabled() const { return listener_->enabled; }
void UILayer::setTouchEnabled(bool on) {
    listener_->enabled = on;
    // A disabled listener hears neither the moves nor the end of its touch.
    if (!on) cancelHeld();
}

void UILayer::onExit() {
    cancelHeld();
    Layer::onExit();
}

void UILayer::cancelHeld() {
    if (!target_) return;
    Ref<UIWidget> w(target_);
    // Cleared before the callback, so a handler that disables the layer's touches finds no target
    // and cannot cancel the widget twice.
    dropTarget();
    Touch* t = TouchDispatcher::instance().currentTouch();
    // The callback takes a Touch, so one at the origin is made when the dispatcher has none under
    // way.
    Ref<Touch> keep(t ? t : Touch::create(0, Point()));
    w->onTouchCancelled(keep.get());
}

UIWidget* UILayer::widgetAt(Point world) const {
    const auto& kids = children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (UIWidget* w = pick(*it, world)) return w;
    return nullptr;
}

bool UILayer::holdsTarget() const { return target_ && isBelow(target_, this); }

void UILayer::dropTarget() { releaseAndClear(target_); }

bool UILayer::began(Touch* t) {
    dropTarget();
    UIWidget* w = widgetAt(t->location());
    if (!w) return false;
    Ref<UILayer> keep(this);
    Ref<UIWidget> hold(w);
    if (!w->onTouchBegan(t)) return false;
    assignRetained(target_, w);
    // Tells each scroll view between the widget and this layer where the touch began, before
    // moved() asks whether it wants the touch.
    for (Node* p = w->parent(); p && p != this; p = p->parent())
        if (auto* sv = dynamic_cast<UIScrollView*>(p)) sv->watchChildTouch(t);
    return true;
}

void UILayer::moved(Touch* t) {
    if (!target_) return;
    Ref<UILayer> keep(this);
    Ref<UIWidget> w(target_);
    if (!holdsTarget()) {
        dropTarget();
        w->onTouchCancelled(t);
        return;
    }
    // Walks outwards, so with nested scroll views the innermost one that wants the touch gets it.
    for (Node* p = w->parent(); p && p != this; p = p->parent()) {
        auto* sv = dynamic_cast<UIScrollView*>(p);
        if (!sv || !sv->wantsChildTouch(t)) continue;
        assignRetained(target_, static_cast<UIWidget*>(sv));
        w->onTouchCancelled(t);
        sv->takeChildTouch(t);
        return;
    }
    w->onTouchMoved(t);
}

void UILayer::ended(Touch* t, bool cancelled) {
    if (!target_) return;
    Ref<UILayer> keep(this);
    Ref<UIWidget> w(target_);
    // Must be read before dropTarget, which clears the pointer holdsTarget looks at.
    const bool stillHere = holdsTarget();
    dropTarget();
    if (cancelled || !stillHere) w->onTouchCancelled(t);
    else w->onTouchEnded(t);
}

}  // namespace lune
