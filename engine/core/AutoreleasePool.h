// The per-frame autorelease pool: every object handed to it is released once when the pool drains.
// The frame loop drains it after each frame.
#pragma once

#include <vector>

namespace lune {

class Object;

class AutoreleasePool {
public:
    static AutoreleasePool& current();

    void add(Object* obj);
    // Releases everything added so far. Objects autoreleased while draining go into the next round.
    void drain();
    std::size_t size() const { return pending_.size(); }
    bool contains(const Object* obj) const;

private:
    std::vector<Object*> pending_;
    bool draining_ = false;
};

}  // namespace lune
