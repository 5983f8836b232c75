/*
 * Keeps the scene tree: child order and ownership, transforms, displayed colour and opacity,
 * running state, timers and drawing. A parent holds one reference on each child, while the child's
 * parent pointer holds none. Children are sorted lazily by z, then by arrival number. Adding a
 * child to a running parent enters it; removal exits it, optionally cleans it up and then unlinks
 * it. Callbacks may change the tree during all of this, so loops that run them hold references and
 * check again afterwards whether the child still belongs here.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/loop/Action.h"
#include "engine/loop/ActionManager.h"
#include "engine/loop/Loop.h"
#include "engine/render/ShaderProgram.h"

namespace lune {

namespace {

// Grows by one with each node visited, so a stamp above a remembered value means the node was
// visited since.
uint64_t g_visitCounter = 0;
// Raised when a child is added, removed or given another z and when visibility flips, so that a
// holder of an older value can tell the tree has changed.
uint64_t g_treeGeneration = 1;

// Fixed, trivially destructible storage: hooks may run while other singletons are going away.
constexpr int kMaxDestroyHooks = 8;
Node::DestroyHook g_destroyHooks[kMaxDestroyHooks] = {};
int g_destroyHookCount = 0;

// 255 is neutral and the division rounds down: 128 with 255 stays 128, 128 with 128 gives 64.
inline uint8_t mul255(uint8_t a, uint8_t b) { return static_cast<uint8_t>(unsigned(a) * unsigned(b) / 255u); }

Scheduler& scheduler() { return Loop::instance().scheduler(); }
ActionManager& actions() { return Loop::instance().actionManager(); }

// Holds references to a snapshot of children so that callbacks may change the tree meanwhile.
class ChildSnapshot {
public:
    explicit ChildSnapshot(const std::vector<Node*>& children) : nodes_(children) {
        for (Node* n : nodes_) n->retain();
    }
    ~ChildSnapshot() {
        for (Node* n : nodes_) n->release();
    }
    // A copied snapshot would release nodes it had never retained.
    ChildSnapshot(const ChildSnapshot&) = delete;
    ChildSnapshot& operator=(const ChildSnapshot&) = delete;
    const std::vector<Node*>& nodes() const { return nodes_; }

private:
    std::vector<Node*> nodes_;
};

}  // namespace

Node* Node::create() { return autoreleased(new Node()); }

Node::Node() = default;

Node::~Node() {
    // Timers and actions are registered under this address, and the update timer's function
    // captures it, so they go first.
    scheduler().unscheduleAllForTarget(this);
    actions().removeAllActionsFromTarget(this);
    for (Node* child : children_) {
        // Someone else may still hold the child; it must not keep a pointer to a dead parent.
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    releaseAndClear(userObject_);
    releaseAndClear(program_);
    if (watched_) {
        // The subclass parts are already gone here, so a hook can use the pointer as a key but
        // cannot reach overridden behaviour.
        for (int i = 0; i < g_destroyHookCount; ++i) g_destroyHooks[i](this);
    }
}

// ---- Tree ----

void Node::addChild(Node* child) { addChild(child, child ? child->z_ : 0); }

void Node::addChild(Node* child, int z) { attachChild(child, z, nullptr, nullptr); }

void Node::addChild(Node* child, int z, int tag) { attachChild(child, z, &tag, nullptr); }

void Node::addChild(Node* child, int z, const std::string& name) { attachChild(child, z, nullptr, &name); }

// Every addChild form ends here. A null tag or name leaves the child's present one unchanged.
void Node::attachChild(Node* child, int z, const int* tag, const std::string* name) {
    if (!LUNE_CHECK(child != nullptr, "addChild: the child is null")) return;
    if (!LUNE_CHECK(child->parent_ == nullptr, "addChild: the child already has a parent")) return;
    // Walks from this node to the root; a child found on the way would close a loop, and the walks
    // up and down the tree would not end.
    for (const Node* n = this; n; n = n->parent_) {
        if (!LUNE_CHECK(n != child, "addChild: a node cannot be added below itself")) return;
    }
    child->retain();
    child->parent_ = this;
    child->z_ = z;
    // The arrival number breaks ties, so siblings with equal z are drawn in the order they were
    // added.
    child->arrival_ = nextArrival_++;
    if (tag) child->tag_ = *tag;
    if (name) child->name_ = *name;
    // Appending keeps the order when the new child sorts last, which is the common case.
    if (!children_.empty() && !childrenDirty_) {
        const Node* last = children_.back();
        // Equal z needs no sort, as the new arrival number is the highest. After a last child of z
        // 0, adding z 0 keeps the order and adding z -1 marks it for sorting.
        if (last->z_ > z) childrenDirty_ = true;
    }
    children_.push_back(child);
    ++childrenVersion_;
    ++g_treeGeneration;

    child->updateDisplayedOpacity(parentDisplayedOpacityFor(child));
    child->updateDisplayedColor(parentDisplayedColorFor(child));
    // Entering comes last because onEnter may run code that changes the tree; by now the link, the
    // version counters and the displayed look are up to date.
    if (running_ && !child->running_) child->onEnter();
}

// Returns the neutral 255 when this node does not cascade or is not the child's parent, so the
// child shows its own opacity.
uint8_t Node::parentDisplayedOpacityFor(const Node* child) const {
    return child->parent_ == this && cascadeOpacity_ ? displayedOpacity_ : 255;
}

Rgb Node::parentDisplayedColorFor(const Node* child) const {
    return child->parent_ == this && cascadeColor_ ? displayedColor_ : Rgb::white();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
    // The list's reference may be the last one, and the child is still used after the callbacks.
    Ref<Node> keep(child);
    if (child->running_) child->onExit();
    // onExit or cleanup may already have taken the child away (and even put it elsewhere).
    if (child->parent_ != this) return;
    // Without cleanup the child keeps its timers and actions, paused by onExit, and they go on
    // when it enters a scene again.
    if (cleanup) child->cleanup();
    if (child->parent_ != this) return;
    // Looked up only now, since the callbacks may have added, removed or sorted siblings.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
    child->parent_ = nullptr;
    ++childrenVersion_;
    ++g_treeGeneration;
    // With no parent the child goes back to its own opacity and colour.
    child->updateDisplayedOpacity(255);
    child->updateDisplayedColor(Rgb::white());
    // Gives back the reference taken in attachChild.
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    if (children_.empty()) return;
    // Children added by callbacks during the loop are not in the snapshot and stay.
    ChildSnapshot snapshot(children_);
    for (Node* child : snapshot.nodes()) {
        if (child->parent_ == this) removeChild(child, cleanup);
    }
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent_ != this) return;
    if (child->z_ == z) return;
    child->z_ = z;
    // A fresh arrival number puts the child after siblings already at that z. Setting the z it
    // already has returns above and keeps its place.
    child->arrival_ = nextArrival_++;
    childrenDirty_ = true;
    ++childrenVersion_;
    ++g_treeGeneration;
}

void Node::setZOrder(int z) {
    if (parent_) {
        parent_->reorderChild(this, z);
    } else {
        // Without a parent the value is just stored; the one-argument addChild uses it later.
        z_ = z;
    }
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : children()) {
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children()) {
        if (child->name_ == name) return child;
    }
    return nullptr;
}

// Searches depth first: a child's whole subtree comes before its next sibling. The node itself is
// not tested.
Node* Node::findByName(const std::string& name) {
    for (Node* child : children()) {
        if (child->name_ == name) return child;
        if (Node* found = child->findByName(name)) return found;
    }
    return nullptr;
}

// Returns the live list, not a copy. Adding or removing children while looping over it invalidates
// the iterators, so loops that run callbacks need a snapshot.
const std::vector<Node*>& Node::children() const {
    sortChildrenIfNeeded();
    return children_;
}

void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) return;
    // Children are nearly sorted in practice; insertion sort is cheap then and never allocates.
    for (std::size_t i = 1; i < children_.size(); ++i) {
        // Shifts larger keys up one place until this one fits: for z values 0, 2, 1 the last
        // passes the 2 and stops at the 0.
        Node* n = children_[i];
        std::size_t j = i;
        while (j > 0 && (children_[j - 1]->z_ > n->z_ ||
                         (children_[j - 1]->z_ == n->z_ && children_[j - 1]->arrival_ > n->arrival_))) {
            children_[j] = children_[j - 1];
            --j;
        }
        children_[j] = n;
    }
    // childrenVersion_ is left alone here. attachChild and reorderChild raise it when they set the
    // dirty flag, so a traversal under way already notices.
    childrenDirty_ = false;
}

// Needs a sorted list, since it stops at the first child with z of 0 or more.
std::size_t Node::firstNonNegativeChild() const {
    std::size_t i = 0;
    while (i < children_.size() && children_[i]->z_ < 0) ++i;
    return i;
}

// ---- Transform and look ----

void Node::setPosition(Point p) {
    position_ = p;
    markTransformDirty();
}

void Node::setAnchorPoint(Point anchor) {
    anchor_ = anchor;
    markTransformDirty();
}

Point Node::anchorPointInPoints() const {
    return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    markTransformDirty();
}

void Node::setContentSize(Size size) {
    contentSize_ = size;
    markTransformDirty();
}

void Node::setScaleX(float s) {
    scaleX_ = s;
    markTransformDirty();
}

void Node::setScaleY(float s) {
    scaleY_ = s;
    markTransformDirty();
}

void Node::setScale(float s) { setScale(s, s); }

void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    markTransformDirty();
}

void Node::setVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    ++g_treeGeneration;
}

uint8_t Node::parentDisplayedOpacity() const { return parent_ ? parent_->parentDisplayedOpacityFor(this) : 255; }

Rgb Node::parentDisplayedColor() const { return parent_ ? parent_->parentDisplayedColorFor(this) : Rgb::white(); }

void Node::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    updateDisplayedOpacity(parentDisplayedOpacity());
}

void Node::setColor(Rgb color) {
    color_ = color;
    updateDisplayedColor(parentDisplayedColor());
}

// Recursion stops at a node that does not cascade: its children were computed against 255 and do
// not depend on its opacity.
void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    displayedOpacity_ = mul255(opacity_, parentOpacity);
    if (cascadeOpacity_) {
        for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
    }
}

void Node::updateDisplayedColor(Rgb parentColor) {
    displayedColor_ = Rgb(mul255(color_.r, parentColor.r), mul255(color_.g, parentColor.g),
                          mul255(color_.b, parentColor.b));
    if (cascadeColor_) {
        for (Node* child : children_) child->updateDisplayedColor(displayedColor_);
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (cascadeOpacity_ == enabled) return;
    cascadeOpacity_ = enabled;
    // Turning the cascade off hands the children the neutral value, which brings back their own
    // opacity.
    const uint8_t pass = enabled ? displayedOpacity_ : 255;
    for (Node* child : children_) child->updateDisplayedOpacity(pass);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (cascadeColor_ == enabled) return;
    cascadeColor_ = enabled;
    const Rgb pass = enabled ? displayedColor_ : Rgb::white();
    for (Node* child : children_) child->updateDisplayedColor(pass);
}

Affine Node::nodeToParentTransform() const {
    if (!transformDirty_) return transform_;
    const Point ap = anchorPointInPoints();
    float x = position_.x, y = position_.y;
    // Moves the target point so that the lower-left corner lands on the position. For size 100 by
    // 40, anchor (0.5, 0.5) and position (10, 10), the anchor goes to (60, 30) and the unturned
    // corner to (10, 10).
    if (ignoreAnchor_) {
        x += ap.x;
        y += ap.y;
    }
    float c = 1, s = 0;
    if (rotation_ != 0) {
        const float r = rotation_ * 3.14159265358979323846f / 180.0f;
        c = std::cos(r);
        s = std::sin(r);
    }
    // Clockwise rotation in a y-up space, applied after scaling.
    Affine t;
    // At 90 degrees and scale 1, a is 0 and b is -1, so the point (1, 0) turns to (0, -1).
    t.a = c * scaleX_;
    t.b = -s * scaleX_;
    t.c = s * scaleY_;
    t.d = c * scaleY_;
    // The translation is chosen so that the anchor point maps exactly to (x, y); rotation and
    // scaling therefore leave it in place.
    t.tx = x - (t.a * ap.x + t.c * ap.y);
    t.ty = y - (t.b * ap.x + t.d * ap.y);
    transform_ = t;
    transformDirty_ = false;
    return t;
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    // Each ancestor's transform goes on the left, so it is applied after those below it. The local
    // transforms are cached, but the product is computed on every call.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform().concat(t);
    return t;
}

Affine Node::worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }

Point Node::convertToNodeSpace(Point world) const { return worldToNodeTransform().apply(world); }

Point Node::convertToWorldSpace(Point local) const { return nodeToWorldTransform().apply(local); }

// Axis-aligned bounds in the parent's space, taken from the content size alone; children that
// reach beyond it are not counted.
Rect Node::boundingBox() const {
    return nodeToParentTransform().applyRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// Tested in the node's own space, so it is exact for turned nodes. Visibility plays no part.
bool Node::hitTest(Point world) const {
    return Rect(0, 0, contentSize_.width, contentSize_.height).contains(convertToNodeSpace(world));
}

// ---- Life in the scene graph ----

void Node::onEnter() {
    // Running first, so that children added while the others enter are entered by addChild.
    running_ = true;
    if (!children_.empty()) {
        ChildSnapshot snapshot(children_);
        for (Node* child : snapshot.nodes()) {
            // An earlier child's onEnter may have moved this one away, entered it already or taken
            // this node out of the scene.
            if (child->parent_ == this && !child->running_ && running_) child->onEnter();
        }
    }
    // Checked again because a child may have caused this node to exit; resuming then would restart
    // its timers outside the scene.
    if (running_) resume();
}

void Node::onExit() {
    // Timers and actions are paused, not dropped; cleanup is what drops them.
    pause();
    running_ = false;
    if (!children_.empty()) {
        ChildSnapshot snapshot(children_);
        for (Node* child : snapshot.nodes()) {
            if (child->parent_ == this && child->running_ && !running_) child->onExit();
        }
    }
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllTimers();
    if (children_.empty()) return;
    ChildSnapshot snapshot(children_);
    for (Node* child : snapshot.nodes()) {
        if (child->parent_ == this) child->cleanup();
    }
}

// ---- Actions and timers ----

Action* Node::runAction(Action* action) {
    if (!LUNE_CHECK(action != nullptr, "runAction: the action is null")) return nullptr;
    // An action given to a paused node is added paused and waits for resume, which onEnter calls.
    actions().addAction(action, this, paused_);
    return action;
}

void Node::stopAllActions() { actions().removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) {
    if (action) actions().removeAction(action);
}

void Node::stopActionByTag(int tag) { actions().removeActionByTag(tag, this); }

void Node::stopAllActionsByTag(int tag) { actions().removeAllActionsByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return actions().getActionByTag(tag, const_cast<Node*>(this)); }

std::size_t Node::numberOfRunningActions() const {
    return actions().numberOfRunningActions(const_cast<Node*>(this));
}

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
    // The function captures a bare pointer and takes no reference on the node; the destructor
    // removes the entry.
    scheduler().scheduleUpdate(this, priority, paused_, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() { scheduler().unscheduleUpdate(this); }

void Node::update(float) {}

void Node::schedule(std::function<void(float)> fn, const std::string& key, float interval, unsigned repeat,
                    float delay) {
    scheduler().schedule(std::move(fn), this, key, interval, repeat, delay, paused_);
}

void Node::scheduleOnce(std::function<void(float)> fn, const std::string& key, float delay) {
    scheduler().schedule(std::move(fn), this, key, 0, 0, delay, paused_);
}

void Node::unschedule(const std::string& key) { scheduler().unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const {
    return scheduler().isScheduled(key, const_cast<Node*>(this));
}

void Node::unscheduleAllTimers() { scheduler().unscheduleAllForTarget(this); }

void Node::pause() {
    paused_ = true;
    scheduler().pauseTarget(this);
    actions().pauseTarget(this);
}

void Node::resume() {
    paused_ = false;
    scheduler().resumeTarget(this);
    actions().resumeTarget(this);
}

void Node::setUserObject(Object* obj) { assignRetained(userObject_, obj); }

// ---- Drawing ----

void Node::visit(Renderer* r, const Affine& parentToFrame) {
    // A hidden node skips its whole subtree, and none of it is stamped as visited.
    if (!visible_) return;
    const Affine toFrame = parentToFrame.concat(nodeToParentTransform());
    if (children_.empty()) {
        markVisited();
        // With a null renderer the traversal still runs and stamps the nodes but draws nothing.
        if (r) draw(r, toFrame);
        return;
    }
    visitChildrenBelow(r, toFrame);
    // The stamp falls between children with negative z and the rest, as drawing does, so a higher
    // visitOrder_ means drawn later.
    markVisited();
    if (r) draw(r, toFrame);
    visitChildrenAbove(r, toFrame);
}

void Node::markVisited() { visitOrder_ = ++g_visitCounter; }

// Visits one half of the children: those with negative z, or those with z of 0 and more. Visiting
// a child may change this list, so the loop works by index and version and never holds an
// iterator.
void Node::visitChildClass(Renderer* r, const Affine& nodeToFrame, bool negativeZ) {
    if (children_.empty()) return;
    sortChildrenIfNeeded();
    // Anything stamped after this mark was already reached in this traversal.
    const uint64_t mark = g_visitCounter;
    std::size_t i = negativeZ ? 0 : firstNonNegativeChild();
    uint32_t version = childrenVersion_;
    bool any = false;
    int lastZ = 0;
    uint64_t lastArrival = 0;
    for (;;) {
        if (version != childrenVersion_) {
            // The list changed under us: carry on after the last child visited, by its sort key.
            sortChildrenIfNeeded();
            version = childrenVersion_;
            // If no child was reached yet there is no key to continue from, so the pass starts
            // over.
            i = any ? childIndexAfter(lastZ, lastArrival) : (negativeZ ? 0 : firstNonNegativeChild());
        }
        if (i >= children_.size()) break;
        Node* child = children_[i++];
        // Siblings are separate allocations; fetch the next one while this one is visited.
        if (i < children_.size()) __builtin_prefetch(children_[i]);
        // The list is sorted, so the first child with z of 0 or more ends the negative pass.
        if (negativeZ && child->z_ >= 0) break;
        any = true;
        // The key is saved before the visit, which may remove the child or give it another z.
        lastZ = child->z_;
        lastArrival = child->arrival_;
        // A child moved to a higher z after its visit turns up again further on; its stamp keeps
        // it from being drawn twice in this pass.
        if (child->visitOrder_ > mark) continue;
        // The child may be removed from the tree during its own visit, and this reference keeps it
        // alive until visit returns.
        child->retain();
        child->visit(r, nodeToFrame);
        child->release();
    }
}

// Finds the first child whose key is greater, in a sorted list, so the child with the given key
// need not exist any more. With keys (0, 1), (0, 4) and (2, 3), asking after (0, 4) gives index 2.
std::size_t Node::childIndexAfter(int z, uint64_t arrival) const {
    auto it = std::upper_bound(children_.begin(), children_.end(), std::make_pair(z, arrival),
                               [](const std::pair<int, uint64_t>& key, const Node* n) {
                                   return key.first != n->z_ ? key.first < n->z_ : key.second < n->arrival_;
                               });
    return static_cast<std::size_t>(it - children_.begin());
}

void Node::draw(Renderer*, const Affine&) {}

void Node::setProgram(ShaderProgram* program) { assignRetained(program_, program); }

uint64_t Node::treeGeneration() { return g_treeGeneration; }

void Node::addDestroyHook(DestroyHook hook) {
    for (int i = 0; i < g_destroyHookCount; ++i) {
        // Registering the same hook again has no effect, so it runs once per destroyed node.
        if (g_destroyHooks[i] == hook) return;
    }
    LUNE_ASSERT(g_destroyHookCount < kMaxDestroyHooks, "too many node destroy hooks");
    g_destroyHooks[g_destroyHookCount++] = hook;
}

}  // namespace lune
