// The array that native code and scripts share; holds one reference per element.
#pragma once

#include "engine/core/Array.h"

class LuaArray : public lune::Object {
public:
    static LuaArray* create();
    LuaArray();
    ~LuaArray() override;

    int count() const;
    // Logs the out-of-range assertion and gives none for an index outside 0..count-1.
    lune::Object* getObjectAtIndex(int index) const;
    bool containsObject(lune::Object* obj) const;
    void addObject(lune::Object* obj);
    void removeObject(lune::Object* obj);
    void removeLastObject();
    void removeObjectAtIndex(int index);
    void removeAllObjects();

    lune::Array* array() const { return array_; }

private:
    lune::Array* array_;
};
