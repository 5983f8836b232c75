#include "engine/input/KeyDispatcher.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/scene/Node.h"

namespace lune {

KeyDispatcher& KeyDispatcher::instance() {
    static KeyDispatcher* dispatcher = new KeyDispatcher();
    return *dispatcher;
}

KeyDispatcher::KeyDispatcher() { Node::addDestroyHook(&KeyDispatcher::ownerDestroyed); }

int KeyDispatcher::addBackListener(std::function<void()> fn, Node* owner) {
    if (!fn) return 0;
    if (owner) owner->markWatched();
    const int id = ++nextId_;
    entries_.push_back(std::make_shared<Entry>(Entry{id, std::move(fn), owner, {}}));
    return id;
}

int KeyDispatcher::addKeyListener(std::function<void(int)> fn, Node* owner) {
    if (!fn) return 0;
    if (owner) owner->markWatched();
    const int id = ++nextId_;
    entries_.push_back(std::make_shared<Entry>(Entry{id, {}, owner, std::move(fn)}));
    return id;
}

std::size_t KeyDispatcher::backListenerCount() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const EntryPtr& e) { return !e->keyFn; }));
}

void KeyDispatcher::keyPressed(int key) {
    const std::vector<EntryPtr> snapshot = entries_;
    for (const EntryPtr& e : snapshot) {
        if (e->removed || !e->keyFn) continue;
        if (e->owner && !e->owner->isRunning()) continue;
        Ref<Node> owner(e->owner);
        e->keyFn(key);
    }
}

void KeyDispatcher::removeBackListener(int id) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](const EntryPtr& e) { return e->id == id; });
    if (it == entries_.end()) return;
    EntryPtr gone = *it;  // its function may be running right now; it dies with the last holder
    gone->removed = true;
    entries_.erase(it);
}

void KeyDispatcher::ownerDestroyed(Node* owner) {
    KeyDispatcher& self = instance();
    std::vector<EntryPtr> gone;
    auto keep = std::remove_if(self.entries_.begin(), self.entries_.end(), [&](const EntryPtr& e) {
        if (e->owner != owner) return false;
        e->removed = true;
        gone.push_back(e);
        return true;
    });
    self.entries_.erase(keep, self.entries_.end());
    // `gone` drops the functions last, after the list is consistent again.
}

void KeyDispatcher::backPressed() {
    const std::vector<EntryPtr> snapshot = entries_;
    for (const EntryPtr& e : snapshot) {
        if (e->removed || !e->fn) continue;
        if (e->owner && !e->owner->isRunning()) continue;
        Ref<Node> owner(e->owner);
        e->fn();
    }
}

void KeyDispatcher::reset() {
    std::vector<EntryPtr> entries;
    // Emptying the member first means that functions destroyed with the local list find the
    // dispatcher already cleared.
    entries.swap(entries_);
    for (const EntryPtr& e : entries) e->removed = true;
}

}  // namespace lune
