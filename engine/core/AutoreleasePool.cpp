#include "engine/core/AutoreleasePool.h"

#include <algorithm>

#include "engine/core/Object.h"

namespace lune {

AutoreleasePool& AutoreleasePool::current() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(Object* obj) { pending_.push_back(obj); }

void AutoreleasePool::drain() {
    if (draining_) return;
    draining_ = true;
    // Destructors may autorelease further objects; those wait for the next drain.
    std::vector<Object*> batch;
    batch.swap(pending_);
    for (Object* o : batch) o->release();
    draining_ = false;
}

bool AutoreleasePool::contains(const Object* obj) const {
    return std::find(pending_.begin(), pending_.end(), obj) != pending_.end();
}

}  // namespace lune
