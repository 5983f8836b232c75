/*
 * Routes one touch from began to its end through shared listener entries. touchBegan() sorts the
 * reachable listeners and collects those that claim the touch; touchMoved() and finish() then
 * serve only these claimers. Callbacks may change the dispatcher at any point, so each loop walks
 * a separate list, checks the removed mark before following an entry's pointers, and holds the
 * touch, listener and owner while calling out.
 */
#include "engine/input/TouchDispatcher.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Stage.h"

namespace lune {

TouchDispatcher& TouchDispatcher::instance() {
    // Never destroyed: owners destroyed during process exit still report here.
    static TouchDispatcher* dispatcher = new TouchDispatcher();
    return *dispatcher;
}

TouchDispatcher::TouchDispatcher() { Node::addDestroyHook(&TouchDispatcher::ownerDestroyed); }

void TouchDispatcher::addListener(TouchListener* l, Node* owner) {
    if (!LUNE_CHECK(l != nullptr, "addListener: the touch listener is null")) return;
    if (!LUNE_CHECK(owner != nullptr, "addListener: a touch listener needs an owner node")) return;
    if (!LUNE_CHECK(!hasListener(l), "addListener: the touch listener is already registered")) return;
    // This reference is given back by removeWhere() or reset(), whichever drops the entry.
    l->retain();
    owner->markWatched();
    entries_.push_back(std::make_shared<Entry>(Entry{l, owner, nextSeq_++}));
}

bool TouchDispatcher::hasListener(const TouchListener* l) const {
    return std::any_of(entries_.begin(), entries_.end(), [l](const EntryPtr& e) { return e->listener == l; });
}

void TouchDispatcher::removeListener(TouchListener* l) {
    if (l) removeWhere(l, nullptr);
}

void TouchDispatcher::removeListenersFor(Node* owner) {
    if (owner) removeWhere(nullptr, owner);
}

void TouchDispatcher::removeWhere(const TouchListener* l, const Node* owner) {
    std::vector<TouchListener*> released;
    auto keep = std::remove_if(entries_.begin(), entries_.end(), [&](const EntryPtr& e) {
        if ((l && e->listener == l) || (owner && e->owner == owner)) {
            // Claimers and dispatch lists share this entry, so one mark takes it out of all of
            // them, including a loop that is already running.
            e->removed = true;
            released.push_back(e->listener);
            return true;
        }
        return false;
    });
    entries_.erase(keep, entries_.end());
    claimers_.erase(std::remove_if(claimers_.begin(), claimers_.end(), [](const EntryPtr& e) { return e->removed; }),
                    claimers_.end());
    // Released last: a listener's destruction may destroy nodes that report back here.
    for (TouchListener* r : released) r->release();
}

void TouchDispatcher::ownerDestroyed(Node* owner) { instance().removeWhere(nullptr, owner); }

// Began asks for visibility, but moves and endings do not: a claimer whose owner is hidden in
// mid-touch still hears the rest, while one whose owner stops running is skipped.
bool TouchDispatcher::ownerReachable(const Node* owner, bool needVisible) {
    if (!owner->isRunning()) return false;
    if (needVisible) {
        for (const Node* n = owner; n; n = n->parent()) {
            if (!n->isVisible()) return false;
        }
    }
    return true;
}

void TouchDispatcher::touchBegan(Point p) {
    if (touch_) return;  // one touch at a time
    // The new object's initial reference belongs to touch_; the Ref below adds a second, so the
    // touch outlives a cancellation from inside a callback.
    touch_ = new Touch(++nextTouchId_, p);
    Ref<Touch> touch(touch_);
    claimers_.clear();

    // Visit orders decide who is on top; bring them up to date if the tree changed since the
    // last frame was drawn.
    Stage::instance().refreshVisitOrder();
    std::vector<EntryPtr> asked;
    asked.reserve(entries_.size());
    for (const EntryPtr& e : entries_) {
        if (e->listener->enabled && ownerReachable(e->owner, true)) asked.push_back(e);
    }
    // Registration numbers are unique, so this is a total order.
    std::sort(asked.begin(), asked.end(), [](const EntryPtr& x, const EntryPtr& y) {
        // Owners with visit orders 3 and 7 are asked 7 first; for equal orders, the registration
        // with sequence 2 comes before the one with 5.
        const uint64_t vx = x->owner->visitOrder(), vy = y->owner->visitOrder();
        return vx != vy ? vx > vy : x->seq < y->seq;
    });

    for (const EntryPtr& e : asked) {
        // Earlier callbacks may have removed, disabled, hidden or detached this one.
        if (e->removed || !e->listener->enabled || !ownerReachable(e->owner, true)) continue;
        Ref<TouchListener> listener(e->listener);
        Ref<Node> owner(e->owner);
        const bool claimed = listener->onBegan ? listener->onBegan(touch.get()) : false;
        // The local Ref keeps the old touch allocated, so a touch begun inside the callback cannot
        // have the same address and this comparison is reliable.
        if (touch_ != touch.get()) return;  // the touch was cancelled or reset from the callback
        if (!claimed) continue;
        // A listener removed during its own onBegan gets no further events, yet its claim still
        // counts and its swallow flag still stops the search below.
        if (!e->removed) claimers_.push_back(e);
        if (listener->swallow) break;
    }
}

void TouchDispatcher::touchMoved(Point p) {
    if (!touch_) return;
    Ref<Touch> touch(touch_);
    touch->moveTo(p);
    // Iterates over a copy because a callback that removes a listener also erases it from
    // claimers_.
    const std::vector<EntryPtr> claimers = claimers_;
    for (const EntryPtr& e : claimers) {
        if (e->removed || !e->listener->enabled || !ownerReachable(e->owner, false)) continue;
        Ref<TouchListener> listener(e->listener);
        Ref<Node> owner(e->owner);
        if (listener->onMoved) listener->onMoved(touch.get());
        if (touch_ != touch.get()) return;
    }
}

void TouchDispatcher::touchEnded(Point p) { finish(false, p); }

void TouchDispatcher::touchCancelled() {
    // Passing the current location makes moveTo() set previous and current alike, so onCancelled
    // sees a zero delta.
    if (touch_) finish(true, touch_->location());
}

void TouchDispatcher::finish(bool cancelled, Point p) {
    if (!touch_) return;
    // The touch is over before anyone hears of it, so callbacks may start the next one.
    Ref<Touch> touch(touch_);
    touch_->release();
    touch_ = nullptr;
    touch->moveTo(p);
    std::vector<EntryPtr> claimers;
    // Taking the list away leaves claimers_ empty for a touch begun from one of these callbacks,
    // while this loop goes on serving the finished touch.
    claimers.swap(claimers_);
    for (const EntryPtr& e : claimers) {
        if (e->removed || !e->listener->enabled || !ownerReachable(e->owner, false)) continue;
        Ref<TouchListener> listener(e->listener);
        Ref<Node> owner(e->owner);
        auto& fn = cancelled ? listener->onCancelled : listener->onEnded;
        if (fn) fn(touch.get());
    }
}

void TouchDispatcher::reset() {
    std::vector<EntryPtr> entries;
    entries.swap(entries_);
    claimers_.clear();
    if (touch_) {
        touch_->release();
        touch_ = nullptr;
    }
    // Listeners are released only after the members are cleared, so destructors that call back
    // find an empty dispatcher. The mark stops a loop in progress from calling these entries.
    for (const EntryPtr& e : entries) {
        e->removed = true;
        e->listener->release();
    }
}

}  // namespace lune
