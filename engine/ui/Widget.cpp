#include "engine/ui/Widget.h"

#include <cstring>

#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"

namespace lune {

namespace {

struct KindName {
    WidgetKind kind;
    const char* name;
};
// Read in both directions. A kind with no entry here would be named "Widget", and its own name
// would not be recognised.
constexpr KindName kKindNames[] = {
    {WidgetKind::Widget, "Widget"},         {WidgetKind::Panel, "Panel"},
    {WidgetKind::Button, "Button"},         {WidgetKind::ImageView, "ImageView"},
    {WidgetKind::Label, "Label"},           {WidgetKind::BitmapLabel, "BitmapLabel"},
    {WidgetKind::LoadingBar, "LoadingBar"}, {WidgetKind::ScrollView, "ScrollView"},
    {WidgetKind::ListView, "ListView"},
};

UIWidget::ScriptTouchHook g_scriptTouchHook = nullptr;

}  // namespace

const char* widgetKindName(WidgetKind kind) {
    for (const KindName& k : kKindNames)
        if (k.kind == kind) return k.name;
    return "Widget";
}

// The out pointer may be null to test a name only; for an unknown name it is left untouched.
bool widgetKindFromName(const std::string& name, WidgetKind* out) {
    for (const KindName& k : kKindNames) {
        if (name == k.name) {
            if (out) *out = k.kind;
            return true;
        }
    }
    return false;
}

const char* touchEventKindName(TouchEventKind kind) {
    switch (kind) {
        case TouchEventKind::Began: return "began";
        case TouchEventKind::Moved: return "moved";
        case TouchEventKind::Ended: return "ended";
        case TouchEventKind::Cancelled: return "cancelled";
    }
    return "cancelled";
}

Node* makePictureNode(const ImageRef& image, bool scale9, const Rect& capInsets) {
    if (image.empty()) return nullptr;
    Node* n = nullptr;
    if (image.source == ImageSource::File) {
        n = scale9 ? static_cast<Node*>(NineSliceSprite::create(image.name, capInsets))
                   : static_cast<Node*>(Sprite::create(image.name));
    } else {
        n = scale9 ? static_cast<Node*>(NineSliceSprite::createWithSpriteFrameName(image.name, capInsets))
                   : static_cast<Node*>(Sprite::createWithSpriteFrameName(image.name));
    }
    // A centred anchor lets callers place a picture by giving it the middle of their own size.
    if (n) n->setAnchorPoint(Point(0.5f, 0.5f));
    return n;
}

UIWidget* UIWidget::create() { return autoreleased(new UIWidget()); }

UIWidget::UIWidget() {
    setAnchorPoint(Point(0.5f, 0.5f));
    // A widget's opacity and colour reach everything drawn inside it (fading a panel fades its
    // labels).
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

UIWidget::~UIWidget() = default;

void UIWidget::setScriptTouchHook(ScriptTouchHook hook) { g_scriptTouchHook = hook; }

UIWidget::ScriptTouchHook UIWidget::scriptTouchHook() { return g_scriptTouchHook; }

void UIWidget::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Runs after enabled_ is changed, so a highlight hook that asks isEnabled() already sees the
    // widget as disabled.
    if (!on) setHighlighted(false);
    onEnabledChanged();
}

void UIWidget::setHighlighted(bool on) {
    if (highlighted_ == on) return;
    highlighted_ = on;
    onHighlightChanged();
}

// Climbs past the layer up to the root. A button sticking 20 units out of a clipping panel is not
// hit on those 20 units, though they lie in its own rectangle.
bool UIWidget::hitsPoint(Point world) const {
    if (!hitTest(world)) return false;
    for (const Node* p = parent(); p; p = p->parent()) {
        const auto* w = dynamic_cast<const UIWidget*>(p);
        if (w && w->clipsChildren() && !w->hitTest(world)) return false;
    }
    return true;
}

bool UIWidget::onTouchBegan(Touch*) {
    setHighlighted(true);
    fireTouchEvent(TouchEventKind::Began);
    return true;
}

void UIWidget::onTouchMoved(Touch* touch) {
    // The highlight follows the finger: it goes off when the finger slides away and comes back
    // when it returns. Moved is sent in both cases.
    setHighlighted(enabled_ && hitsPoint(touch->location()));
    fireTouchEvent(TouchEventKind::Moved);
}

void UIWidget::onTouchEnded(Touch* touch) {
    // Disabled meanwhile counts as released elsewhere.
    const bool inside = enabled_ && hitsPoint(touch->location());
    // The highlight is cleared before the event goes out, so a handler finds the widget already
    // released.
    setHighlighted(false);
    fireTouchEvent(inside ? TouchEventKind::Ended : TouchEventKind::Cancelled);
}

void UIWidget::onTouchCancelled(Touch*) {
    setHighlighted(false);
    fireTouchEvent(TouchEventKind::Cancelled);
}

void UIWidget::fireTouchEvent(TouchEventKind kind) {
    Ref<UIWidget> keep(this);  // a handler may take the widget off the screen
    if (handler_) {
        TouchHandler h = handler_;  // and may replace its own handler
        h(this, kind);
    }
    // Read after the handler has run, so a hook the handler installs or clears takes effect for
    // this same event.
    if (g_scriptTouchHook) g_scriptTouchHook(this, kind);
}

UIWidget* UIWidget::findWidgetByName(const std::string& name) { return findWidget(this, name); }

// Plain nodes are searched through but not returned, so a widget below a sprite or container node
// is still found.
UIWidget* findWidget(Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (auto* w = dynamic_cast<UIWidget*>(root); w && w->name() == name) return w;
    for (Node* child : root->children())
        if (UIWidget* found = findWidget(child, name)) return found;
    return nullptr;
}

void UIWidget::layoutChildren(std::vector<UIWidget*>& out) const {
    for (Node* child : children())
        if (auto* w = dynamic_cast<UIWidget*>(child)) out.push_back(w);
}

void UIWidget::addLayoutChild(UIWidget* child) { addChild(child); }

// Properties come before children, so the copy has its size and settings when the children are
// added.
UIWidget* UIWidget::clone() const {
    UIWidget* copy = createCloneInstance();
    copy->copyPropertiesFrom(*this);
    copy->copyChildrenFrom(*this);
    return copy;
}

// Each kind must override this to create its own type: the kind's copyPropertiesFrom casts the
// source to that type, and the copy has to match it.
UIWidget* UIWidget::createCloneInstance() const { return create(); }

void UIWidget::copyPropertiesFrom(const UIWidget& o) {
    setName(o.name());
    setTag(o.tag());
    setAnchorPoint(o.anchorPoint());
    setIgnoreAnchorPointForPosition(o.isIgnoringAnchorPointForPosition());
    // This may run a subclass's onSizeChanged before its own fields are copied, so those hooks
    // must cope with a freshly created widget.
    setContentSize(o.contentSize());
    setPosition(o.position());
    setScale(o.scaleX(), o.scaleY());
    setRotation(o.rotation());
    setFlipX(o.flipX());
    setFlipY(o.flipY());
    setVisible(o.isVisible());
    setCascadeOpacityEnabled(o.isCascadeOpacityEnabled());
    setCascadeColorEnabled(o.isCascadeColorEnabled());
    setOpacity(o.opacity());
    setColor(o.color());
    setZOrder(o.zOrder());
    setTouchEnabled(o.touchEnabled_);
    setEnabled(o.enabled_);
}

void UIWidget::copyChildrenFrom(const UIWidget& o) {
    std::vector<UIWidget*> kids;
    o.layoutChildren(kids);
    // Added through the virtual addLayoutChild, so a kind that keeps its children in an inner
    // container puts the clones there too.
    for (UIWidget* kid : kids) addLayoutChild(kid->clone());
}

void UIWidget::dropLayoutChild(UIWidget* child) { child->removeFromParent(); }

void UIWidget::restoreFrom(const UIWidget& original) {
    stopAllActions();
    handler_ = nullptr;
    highlighted_ = false;
    std::vector<UIWidget*> mine, theirs;
    layoutChildren(mine);
    original.layoutChildren(theirs);
    std::size_t same = 0;
    while (same < mine.size() && same < theirs.size() && mine[same]->kind() == theirs[same]->kind() &&
           mine[same]->name() == theirs[same]->name())
        ++same;
    // Plain nodes added by callers go, as do widgets past the part that still matches the layout.
    std::vector<Node*> plain;
    for (Node* child : children())
        if (!ownsDrawingNode(child) && !dynamic_cast<UIWidget*>(child)) plain.push_back(child);
    for (Node* n : plain) Node::removeChild(n, true);
    for (std::size_t i = same; i < mine.size(); ++i) dropLayoutChild(mine[i]);
    copyPropertiesFrom(original);
    for (std::size_t i = 0; i < same; ++i) mine[i]->restoreFrom(*theirs[i]);
    for (std::size_t i = same; i < theirs.size(); ++i) addLayoutChild(theirs[i]->clone());
}

void UIWidget::setContentSize(Size size) {
    // Compared before the base call overwrites the old size. Setting the same size again runs no
    // hook, so code that needs its nodes placed regardless must do it itself.
    const bool changed = size != contentSize();
    Node::setContentSize(size);
    if (changed) onSizeChanged();
}

void UIWidget::removeAllChildren(bool cleanup) {
    // Gathered first, because removing a child while looping over children() would disturb the
    // loop.
    std::vector<Node*> doomed;
    for (Node* child : children())
        if (!isRendererNode(child)) doomed.push_back(child);
    for (Node* child : doomed) Node::removeChild(child, cleanup);
}

// A null node is ignored, so a failed picture can be passed straight in. The base z is -1048576
// and isRendererNode accepts anything under -524288, so offsets must stay small and ordinary
// children must stay above that limit.
void UIWidget::addRendererNode(Node* n, int zOffset) {
    if (n) Node::addChild(n, kRendererZ + zOffset);
}

}  // namespace lune
