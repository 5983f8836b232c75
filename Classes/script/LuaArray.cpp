/*
 * Wraps one engine array that is created with the object and released with it, and forwards the
 * calls to it, converting int indexes to size_t.
 */
#include "Classes/script/LuaArray.h"

#include "engine/core/Log.h"

LuaArray* LuaArray::create() { return lune::autoreleased(new LuaArray()); }

LuaArray::LuaArray() : array_(new lune::Array()) {}

LuaArray::~LuaArray() { array_->release(); }

int LuaArray::count() const { return static_cast<int>(array_->count()); }

lune::Object* LuaArray::getObjectAtIndex(int index) const {
    if (index < 0 || index >= count()) {
        lune::assertSoft("index out of range in getObjectAtIndex()");
        return nullptr;
    }
    return array_->objectAt(static_cast<std::size_t>(index));
}

// Null is answered with false without asking the array.
bool LuaArray::containsObject(lune::Object* obj) const { return obj && array_->contains(obj); }

void LuaArray::addObject(lune::Object* obj) { array_->add(obj); }

void LuaArray::removeObject(lune::Object* obj) { array_->remove(obj); }

void LuaArray::removeLastObject() { array_->removeLast(); }

void LuaArray::removeObjectAtIndex(int index) {
    // The cast below would turn -1 into the largest size_t, so negative indexes stop here.
    if (index < 0) return;
    array_->removeAt(static_cast<std::size_t>(index));
}

void LuaArray::removeAllObjects() { array_->removeAll(); }
