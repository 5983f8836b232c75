// The engine's array of objects: keeps insertion order and holds one reference per element slot.
#pragma once

#include <vector>

#include "engine/core/Object.h"

namespace lune {

class Array : public Object {
public:
    static Array* create();

    ~Array() override;

    std::size_t count() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    // Null when the index is out of range.
    Object* objectAt(std::size_t index) const;
    Object* lastObject() const { return items_.empty() ? nullptr : items_.back(); }
    bool contains(const Object* obj) const;
    // Index of the first occurrence, or -1.
    long indexOf(const Object* obj) const;

    void add(Object* obj);
    void insert(Object* obj, std::size_t index);
    // Removes the first occurrence, if any.
    void remove(Object* obj);
    void removeAt(std::size_t index);
    void removeLast();
    void removeAll();

    // Plain snapshot of the elements (no references taken).
    const std::vector<Object*>& items() const { return items_; }
    std::vector<Object*>::const_iterator begin() const { return items_.begin(); }
    std::vector<Object*>::const_iterator end() const { return items_.end(); }

private:
    std::vector<Object*> items_;
};

}  // namespace lune
