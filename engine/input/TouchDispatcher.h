// One-touch-at-a-time dispatch (process singleton).
//
// A touch that begins while another is down is ignored until that one ends or is cancelled.
// On began, the listeners are asked top-most drawn first (reverse visit order of their owners;
// listeners of the same owner in order of registration). Skipped: disabled listeners, and those
// whose owner is not running or is hidden (itself or any ancestor). A listener claims the touch by
// answering true; a claiming listener that swallows stops the began there, a non-swallowing one
// lets it go on down. Only claimers get the moves, the end or the cancellation.
//
// Ownership: the dispatcher retains listeners and keeps a plain pointer to their owner. A
// listener stays registered while its owner leaves and re-enters the scene (it is just skipped
// meanwhile); it goes when removed explicitly or when its owner is destroyed. Registering and
// removing listeners from inside callbacks is safe; listeners added during a dispatch wait for the
// next touch.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchListener.h"

namespace lune {

class Node;

class TouchDispatcher {
public:
    static TouchDispatcher& instance();

    // Retains the listener. A null listener or owner, or a listener already registered, is refused.
    void addListener(TouchListener* l, Node* owner);
    void removeListener(TouchListener* l);
    void removeListenersFor(Node* owner);
    bool hasListener(const TouchListener* l) const;
    std::size_t listenerCount() const { return entries_.size(); }

    // Locations in design units (the running scene's world space).
    void touchBegan(Point p);
    void touchMoved(Point p);
    void touchEnded(Point p);
    void touchCancelled();

    bool isTouchActive() const { return touch_ != nullptr; }
    Touch* currentTouch() const { return touch_; }
    std::size_t claimerCount() const { return claimers_.size(); }

    // Forgets every listener and the current touch without calling anyone (tests).
    void reset();

private:
    struct Entry {
        TouchListener* listener;
        Node* owner;
        uint64_t seq;
        bool removed = false;
    };
    using EntryPtr = std::shared_ptr<Entry>;

    TouchDispatcher();
    static void ownerDestroyed(Node* owner);
    static bool ownerReachable(const Node* owner, bool needVisible);
    void removeWhere(const TouchListener* l, const Node* owner);
    void finish(bool cancelled, Point p);

    std::vector<EntryPtr> entries_;
    std::vector<EntryPtr> claimers_;
    Touch* touch_ = nullptr;
    uint64_t nextSeq_ = 0;
    int nextTouchId_ = 0;
};

}  // namespace lune
