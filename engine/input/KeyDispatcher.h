// The device's back key (Escape on the desktop). Process singleton.
//
// Every listener whose owner is running (or that has no owner) is called, in order of
// registration, on a snapshot: listeners added during a press wait for the next one, removed ones
// are not called. A listener goes when removed by its id or when its owner is destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lune {

class Node;

class KeyDispatcher {
public:
    static KeyDispatcher& instance();

    // Returns the listener's id (> 0), or 0 when fn is empty.
    int addBackListener(std::function<void()> fn, Node* owner = nullptr);
    void removeBackListener(int id);
    std::size_t backListenerCount() const { return entries_.size(); }

    void backPressed();
    void reset();

private:
    struct Entry {
        int id;
        std::function<void()> fn;
        Node* owner;
        bool removed = false;
    };
    using EntryPtr = std::shared_ptr<Entry>;

    KeyDispatcher();
    static void ownerDestroyed(Node* owner);

    std::vector<EntryPtr> entries_;
    int nextId_ = 0;
};

}  // namespace lune
