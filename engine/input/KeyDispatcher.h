// The device's back key (Escape on the desktop), and the desktop's other keys for developer tools.
// Process singleton.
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

// Keys other than back: printable ASCII keys are their own (lower-case) character; the rest are
// these codes.
namespace key {
constexpr int kUp = 0x100, kDown = 0x101, kLeft = 0x102, kRight = 0x103, kEnter = 0x104, kBackspace = 0x105;
constexpr int kF1 = 0x201;  // F1 .. F12 are kF1 .. kF1 + 11
}  // namespace key

class KeyDispatcher {
public:
    static KeyDispatcher& instance();

    // Listeners of the other keys, with the same rules as the back key's; returns the id (> 0).
    int addKeyListener(std::function<void(int key)> fn, Node* owner = nullptr);
    void removeKeyListener(int id) { removeBackListener(id); }
    void keyPressed(int key);

    // Returns the listener's id (> 0), or 0 when fn is empty.
    int addBackListener(std::function<void()> fn, Node* owner = nullptr);
    void removeBackListener(int id);
    std::size_t backListenerCount() const;

    void backPressed();
    void reset();

private:
    struct Entry {
        int id;
        std::function<void()> fn;
        Node* owner;
        std::function<void(int)> keyFn;  // set for the other keys' listeners
        bool removed = false;
    };
    using EntryPtr = std::shared_ptr<Entry>;

    KeyDispatcher();
    static void ownerDestroyed(Node* owner);

    std::vector<EntryPtr> entries_;
    int nextId_ = 0;
};

}  // namespace lune
