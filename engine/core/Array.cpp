/*
 * Stores raw object pointers and balances one retain on entry with one release on exit, so an
 * object added twice holds two references. Null is refused on the way in, which lets objectAt use
 * null to mean out of range. Removals detach the pointer before releasing it.
 */
#include "engine/core/Array.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace lune {

Array* Array::create() { return autoreleased(new Array()); }

Array::~Array() { removeAll(); }

Object* Array::objectAt(std::size_t index) const {
    return index < items_.size() ? items_[index] : nullptr;
}

bool Array::contains(const Object* obj) const { return indexOf(obj) >= 0; }

long Array::indexOf(const Object* obj) const {
    auto it = std::find(items_.begin(), items_.end(), obj);
    return it == items_.end() ? -1 : static_cast<long>(it - items_.begin());
}

void Array::add(Object* obj) {
    if (!LUNE_CHECK(obj != nullptr, "Array: cannot add a null object")) return;
    obj->retain();
    items_.push_back(obj);
}

void Array::insert(Object* obj, std::size_t index) {
    if (!LUNE_CHECK(obj != nullptr, "Array: cannot add a null object")) return;
    // An index past the end appends: 9 in an array of 3 becomes 3.
    if (index > items_.size()) index = items_.size();
    obj->retain();
    items_.insert(items_.begin() + static_cast<long>(index), obj);
}

void Array::remove(Object* obj) {
    long i = indexOf(obj);
    if (i >= 0) removeAt(static_cast<std::size_t>(i));
}

void Array::removeAt(std::size_t index) {
    if (index >= items_.size()) return;
    Object* o = items_[index];
    items_.erase(items_.begin() + static_cast<long>(index));
    // Released last, because this may destroy the object and run code that reads the array; by
    // then the slot is gone.
    o->release();
}

void Array::removeLast() {
    if (items_.empty()) return;
    Object* o = items_.back();
    items_.pop_back();
    o->release();
}

void Array::removeAll() {
    // Release after detaching so destructors that touch this array see it empty.
    std::vector<Object*> old;
    old.swap(items_);
    for (Object* o : old) o->release();
}

}  // namespace lune
