// The scene-graph node: a tree ordered by z order and order of arrival, with a transform, a look
// (visibility, opacity, colour with optional cascading), life in the running scene, and the node's
// own actions and timers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/loop/ActionTarget.h"
#include "engine/loop/Scheduler.h"

namespace lune {

class Action;
class Renderer;
class ShaderProgram;

class Node : public ActionTarget {
public:
    static constexpr int kNoTag = -1;

    static Node* create();

    Node();
    // Unschedules the node's timers, stops its actions, releases children and the user object.
    ~Node() override;

    // ---- Tree ----
    // Children are kept sorted by z order, then by order of arrival (a per-parent counter; a child
    // moved to another z order arrives anew). Adding a null child, a child that already has a
    // parent, or an ancestor of this node is refused with a log line.
    virtual void addChild(Node* child);  // the child's own z order (0 unless set)
    virtual void addChild(Node* child, int z);
    virtual void addChild(Node* child, int z, int tag);
    virtual void addChild(Node* child, int z, const std::string& name);
    // With cleanup the child's actions and timers stop too. A node that is not a child is ignored.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true) override;
    void reorderChild(Node* child, int z);

    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Depth-first (pre-order) search of the subtree below this node.
    Node* findByName(const std::string& name);
    // In drawing order (z, then arrival).
    const std::vector<Node*>& children() const;
    std::size_t childCount() const { return children_.size(); }
    Node* parent() const { return parent_; }

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    int zOrder() const { return z_; }
    // Reorders the node in its parent (as reorderChild does).
    void setZOrder(int z);
    // The node's order of arrival in its parent.
    uint64_t arrivalOrder() const { return arrival_; }

    // ---- Transform and look ----
    Point position() const override { return position_; }
    void setPosition(Point p) override;
    void setPosition(float x, float y) { setPosition(Point(x, y)); }
    float positionX() const { return position_.x; }
    float positionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Point(x, position_.y)); }
    void setPositionY(float y) { setPosition(Point(position_.x, y)); }
    // Normalised: (0, 0) lower-left of the content, (1, 1) upper-right. Node default (0, 0).
    Point anchorPoint() const { return anchor_; }
    void setAnchorPoint(Point anchor);
    Point anchorPointInPoints() const;
    // When set, the position places the node's lower-left corner whatever the anchor; the anchor
    // still is the centre of rotation and scaling. Layers set it by default.
    bool isIgnoringAnchorPointForPosition() const { return ignoreAnchor_; }
    void setIgnoreAnchorPointForPosition(bool ignore);
    Size contentSize() const { return contentSize_; }
    virtual void setContentSize(Size size);

    float scaleX() const override { return scaleX_; }
    float scaleY() const override { return scaleY_; }
    void setScaleX(float s) override;
    void setScaleY(float s) override;
    void setScale(float s);
    void setScale(float sx, float sy);
    // The x scale; meaningful when both scales are the same.
    float scale() const { return scaleX_; }
    // Degrees, clockwise.
    float rotation() const override { return rotation_; }
    void setRotation(float degrees) override;

    bool isVisible() const override { return visible_; }
    void setVisible(bool visible) override;

    uint8_t opacity() const override { return opacity_; }
    void setOpacity(uint8_t opacity) override;
    uint8_t displayedOpacity() const { return displayedOpacity_; }
    Rgb color() const override { return color_; }
    void setColor(Rgb color) override;
    Rgb displayedColor() const { return displayedColor_; }
    // When enabled on a node, each child shows its own value times this node's displayed value / 255
    // (and passes it on when the child cascades too). Off by default.
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    void setCascadeOpacityEnabled(bool enabled);
    void setCascadeColorEnabled(bool enabled);
    // Recompute the displayed value from the parent's displayed value; subclasses that cache
    // vertex colours may extend them.
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(Rgb parentColor);

    // Mirror the content in node space; the transform is unaffected (sprites read the flags).
    bool flipX() const { return flipX_; }
    virtual void setFlipX(bool flip) { flipX_ = flip; }
    bool flipY() const { return flipY_; }
    virtual void setFlipY(bool flip) { flipY_ = flip; }

    // Node space (content, y up) to the parent's space: translate(position) * rotate * scale *
    // translate(-anchor in points). Cached until a setter changes it.
    Affine nodeToParentTransform() const;
    // World space is the space of the root of the tree (the design space for the running scene).
    Affine nodeToWorldTransform() const;
    Affine worldToNodeTransform() const;
    Point convertToNodeSpace(Point world) const;
    Point convertToWorldSpace(Point local) const;
    // The content rectangle in the parent's space.
    Rect boundingBox() const;
    // Whether a world (design) point falls inside the content rectangle, edges included; exact
    // for rotated and scaled nodes too (touch handlers use it).
    bool hitTest(Point world) const;

    // ---- Life in the scene graph ----
    // onEnter marks the node running, enters the children and resumes its actions and timers;
    // onExit pauses them, marks it not running and exits the children. Overrides call the base.
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops actions and timers, recursively.
    virtual void cleanup();

    // ---- Actions and timers (through the loop's action manager and scheduler) ----
    // Actions and timers of a node that is not running wait, paused, until it enters.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t numberOfRunningActions() const;

    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);
    void schedule(std::function<void(float)> fn, const std::string& key, float interval = 0,
                  unsigned repeat = Scheduler::kForever, float delay = 0);
    void scheduleOnce(std::function<void(float)> fn, const std::string& key, float delay);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllTimers();
    // This node's actions and timers only.
    void pause();
    void resume();

    Object* userObject() const { return userObject_; }
    void setUserObject(Object* obj);  // retained

    // ---- Drawing ----
    // Skips invisible subtrees. Visits children with z < 0, then records this node's visit order
    // and draws it, then visits the rest. With a null renderer nothing is drawn but the visit
    // order is still recorded (touch priority depends on it).
    virtual void visit(Renderer* r, const Affine& parentToFrame);
    // Node draws nothing. Called only with a renderer.
    virtual void draw(Renderer* r, const Affine& nodeToFrame);
    // The program the node's pictures are drawn with (retained); null means the standard
    // position-texture-colour program. Sprites, nine-slice pictures, bitmap-font, character-map and
    // text labels, progress timers and motion streaks draw with it; nodes that draw no picture
    // ignore it.
    ShaderProgram* program() const { return program_; }
    void setProgram(ShaderProgram* program);
    // Position of this node in the latest traversal; later means drawn on top. 0 before any visit.
    uint64_t visitOrder() const { return visitOrder_; }

    // Bumped whenever the drawing order of any tree may have changed (children added, removed or
    // reordered, visibility changed); lets the touch dispatcher know that visit orders are stale.
    static uint64_t treeGeneration();

    // Plain observers of node destruction, for registries that keep raw node pointers (the input
    // dispatchers). Only nodes marked watched call them.
    using DestroyHook = void (*)(Node*);
    static void addDestroyHook(DestroyHook hook);
    void markWatched() { watched_ = true; }

protected:
    // The pieces of visit() for subclasses that wrap it (clipping, render targets): the children
    // with z < 0, or with z >= 0, in drawing order. Children removed, added or reordered meanwhile
    // are neither skipped nor reached twice.
    void visitChildrenBelow(Renderer* r, const Affine& nodeToFrame) { visitChildClass(r, nodeToFrame, true); }
    void visitChildrenAbove(Renderer* r, const Affine& nodeToFrame) { visitChildClass(r, nodeToFrame, false); }
    // Stamps this node's visit order (call where the node itself is drawn).
    void markVisited();
    void sortChildrenIfNeeded() const;

private:
    void attachChild(Node* child, int z, const int* tag, const std::string* name);
    void visitChildClass(Renderer* r, const Affine& nodeToFrame, bool negativeZ);
    // Position of the first child sorting after (z, arrival); children must be sorted.
    std::size_t childIndexAfter(int z, uint64_t arrival) const;
    std::size_t firstNonNegativeChild() const;
    void detachChild(Node* child, bool cleanup);
    // What this node passes on to `child` (white / 255 unless it cascades).
    uint8_t parentDisplayedOpacityFor(const Node* child) const;
    Rgb parentDisplayedColorFor(const Node* child) const;
    uint8_t parentDisplayedOpacity() const;
    Rgb parentDisplayedColor() const;
    void markTransformDirty() { transformDirty_ = true; }

    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool childrenDirty_ = false;
    uint32_t childrenVersion_ = 0;  // bumped by every change of the child list or its order
    uint64_t nextArrival_ = 0;
    uint64_t arrival_ = 0;
    int z_ = 0;
    int tag_ = kNoTag;
    std::string name_;

    Point position_;
    Point anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    mutable Affine transform_;
    mutable bool transformDirty_ = true;
    bool ignoreAnchor_ = false;
    bool flipX_ = false, flipY_ = false;

    ShaderProgram* program_ = nullptr;
    bool visible_ = true;
    bool cascadeOpacity_ = false, cascadeColor_ = false;
    uint8_t opacity_ = 255, displayedOpacity_ = 255;
    Rgb color_, displayedColor_;

    bool running_ = false;
    bool paused_ = true;  // actions and timers start paused until the node runs
    bool watched_ = false;
    uint64_t visitOrder_ = 0;
    Object* userObject_ = nullptr;
};

}  // namespace lune
