// The base of widget trees: a node with a name-searchable, deeply clonable tree of widgets, touch
// handling (driven by the UILayer that holds the tree) and pictures taken from files or frames.
//
// A widget draws through plain nodes it owns (sprites, labels); those are not widgets, so they are
// never searched, cloned or written. Other plain nodes that callers add to a widget are drawn and
// searched by Node::findByName but are not part of clones or layout files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/input/Touch.h"
#include "engine/scene/Node.h"

namespace lune {

enum class WidgetKind { Widget, Panel, Button, ImageView, Label, BitmapLabel, LoadingBar, ScrollView, ListView };

// The kind's name in layout files ("Button", ...); widgetKindFromName is false for unknown names.
const char* widgetKindName(WidgetKind kind);
bool widgetKindFromName(const std::string& name, WidgetKind* out);

enum class TouchEventKind { Began, Moved, Ended, Cancelled };
const char* touchEventKindName(TouchEventKind kind);

// Where a picture comes from: a picture file (through the texture cache) or a cached sprite frame.
enum class ImageSource { None, File, Frame };

struct ImageRef {
    ImageSource source = ImageSource::None;
    std::string name;

    static ImageRef file(const std::string& n) { return {n.empty() ? ImageSource::None : ImageSource::File, n}; }
    static ImageRef frame(const std::string& n) { return {n.empty() ? ImageSource::None : ImageSource::Frame, n}; }
    bool empty() const { return source == ImageSource::None || name.empty(); }
    bool operator==(const ImageRef& o) const { return source == o.source && name == o.name; }
    bool operator!=(const ImageRef& o) const { return !(*this == o); }
};

// A node showing the picture: a sprite, or a nine-slice sprite when scale9 is set. Null (the
// caches log why) when the file or frame is missing, or for an empty reference.
Node* makePictureNode(const ImageRef& image, bool scale9, const Rect& capInsets);

class UIWidget : public Node {
public:
    // Ended is a release on the widget, Cancelled a release elsewhere or a touch taken away.
    using TouchHandler = std::function<void(UIWidget* sender, TouchEventKind kind)>;
    // Called for every touch event of every widget after its own handler; the script host installs
    // one to reach the handlers scripts registered.
    using ScriptTouchHook = void (*)(UIWidget* sender, TouchEventKind kind);

    static UIWidget* create();
    UIWidget();
    ~UIWidget() override;

    virtual WidgetKind kind() const { return WidgetKind::Widget; }

    // ---- Touches ----
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchEnabled(bool on) { touchEnabled_ = on; }
    // A disabled widget takes no touches.
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool on);
    // True while a touch that began on the widget is on it.
    bool isHighlighted() const { return highlighted_; }
    void setTouchHandler(TouchHandler handler) { handler_ = std::move(handler); }
    bool hasTouchHandler() const { return static_cast<bool>(handler_); }
    static void setScriptTouchHook(ScriptTouchHook hook);
    static ScriptTouchHook scriptTouchHook();

    // Whether a world point lands on the widget: inside its rectangle and inside every clipping
    // ancestor.
    bool hitsPoint(Point world) const;
    // Called by the UILayer for the touch it gave this widget. Began answers whether the widget
    // takes the touch.
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);

    // Whether the widget clips what it draws (and the touches its children take) to its rectangle.
    virtual bool clipsChildren() const { return false; }

    // ---- Tree ----
    // This widget or the first widget of that name below it, depth first (pre-order).
    UIWidget* findWidgetByName(const std::string& name);
    // The widgets a layout file lists as this widget's children, in drawing order (a scroll view's
    // are its inner container's).
    virtual void layoutChildren(std::vector<UIWidget*>& out) const;
    // Adds a child the way a layout file does (into a scroll view's container, as a list item).
    virtual void addLayoutChild(UIWidget* child);
    // A deep copy: every property and every widget below, pictures included, without touch
    // handlers and without the plain nodes callers added. Autoreleased.
    UIWidget* clone() const;
    // Puts a tree that was used back into the state of `original` (the tree it was cloned from or
    // read with): every property again, its running actions stopped, its touch handler gone, the
    // widgets and plain nodes callers added removed, and the layout's widgets it lost made anew.
    // Widgets are matched by position and name; the drawing nodes of each widget are kept.
    void restoreFrom(const UIWidget& original);

    void setContentSize(Size size) override;
    // Removes the children but keeps the nodes the widget draws itself with.
    void removeAllChildren(bool cleanup = true) override;

protected:
    // Plain drawing nodes sit far below every child.
    static constexpr int kRendererZ = -(1 << 20);

    virtual UIWidget* createCloneInstance() const;
    // Copies this kind's own properties; overrides call the base first.
    virtual void copyPropertiesFrom(const UIWidget& other);
    virtual void copyChildrenFrom(const UIWidget& other);
    // Takes a layout child out (a list view drops it from its items too).
    virtual void dropLayoutChild(UIWidget* child);
    // Whether n is one of the plain nodes this widget draws itself with (not one a caller added).
    virtual bool ownsDrawingNode(const Node* n) const { (void)n; return false; }
    virtual void onSizeChanged() {}
    virtual void onHighlightChanged() {}
    virtual void onEnabledChanged() {}
    void setHighlighted(bool on);
    void addRendererNode(Node* n, int zOffset = 0);
    static bool isRendererNode(const Node* n) { return n->zOrder() < kRendererZ / 2; }
    void fireTouchEvent(TouchEventKind kind);

private:
    TouchHandler handler_;
    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool highlighted_ = false;
};

// The first widget of that name at or below root (root may be any node); null for none.
UIWidget* findWidget(Node* root, const std::string& name);

}  // namespace lune
