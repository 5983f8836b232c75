/*
 * Keeps entries in a linked list for order and finds them through two hash indexes, one per key
 * kind, that hold list iterators. List iterators survive changes to other entries, which is what
 * makes storing them possible. Both setters build a Key and go through store; lookups and removals
 * check the kind first, then use the matching index. The list and its index must change together.
 */
#include "engine/core/Dictionary.h"

#include "engine/core/Log.h"

namespace lune {

Dictionary* Dictionary::create() { return autoreleased(new Dictionary()); }

Dictionary::~Dictionary() { removeAll(); }

// The first accepted key fixes the kind for good: nothing sets it back, so a dictionary emptied
// after integer use still refuses text keys.
bool Dictionary::acceptKind(KeyKind kind) {
    if (kind_ == KeyKind::None) {
        kind_ = kind;
        return true;
    }
    if (kind_ == kind) return true;
    assertSoft(kind == KeyKind::Text ? "this dictionary doesn't use string as key."
                                     : "this dictionary doesn't use integer as key.");
    return false;
}

// Unlike acceptKind this never fixes the kind. Before the first store a lookup is a quiet miss;
// after it, the wrong kind is logged.
bool Dictionary::lookupKind(KeyKind kind) const {
    if (kind_ == KeyKind::None) return false;
    if (kind_ == kind) return true;
    assertSoft(kind == KeyKind::Text ? "this dictionary does not use string as key."
                                     : "this dictionary does not use integer as key.");
    return false;
}

void Dictionary::store(Object* obj, Key key) {
    if (!LUNE_CHECK(obj != nullptr, "Dictionary: cannot store a null object")) return;
    if (!acceptKind(key.kind)) return;
    List::iterator found = entries_.end();
    if (key.kind == KeyKind::Integer) {
        auto it = byNumber_.find(key.number);
        if (it != byNumber_.end()) found = it->second;
    } else {
        auto it = byText_.find(key.text);
        if (it != byText_.end()) found = it->second;
    }
    // Storing the same object again keeps its position and takes no extra reference.
    if (found != entries_.end() && found->value == obj) return;
    // Retain first: the new value may be kept alive only by the old one.
    obj->retain();
    if (found != entries_.end()) erase(found);
    // A replaced key joins the end: with keys 1, 2, a new object under 1 gives the order 2, 1.
    entries_.push_back(Entry{key, obj});
    auto last = std::prev(entries_.end());
    if (key.kind == KeyKind::Integer) {
        byNumber_[key.number] = last;
    } else {
        byText_[last->key.text] = last;
    }
}

void Dictionary::erase(List::iterator it) {
    // The value is saved because the entry holding it is destroyed below. The index entry goes
    // first, while the key can still be read from the list node.
    Object* value = it->value;
    if (it->key.kind == KeyKind::Integer) {
        byNumber_.erase(it->key.number);
    } else {
        byText_.erase(it->key.text);
    }
    entries_.erase(it);
    value->release();
}

void Dictionary::setObject(Object* obj, intptr_t key) {
    Key k;
    k.kind = KeyKind::Integer;
    k.number = key;
    store(obj, std::move(k));
}

void Dictionary::setObject(Object* obj, const std::string& key) {
    Key k;
    k.kind = KeyKind::Text;
    k.text = key;
    store(obj, std::move(k));
}

Object* Dictionary::objectForKey(intptr_t key) const {
    if (!lookupKind(KeyKind::Integer)) return nullptr;
    auto it = byNumber_.find(key);
    return it == byNumber_.end() ? nullptr : it->second->value;
}

Object* Dictionary::objectForKey(const std::string& key) const {
    if (!lookupKind(KeyKind::Text)) return nullptr;
    auto it = byText_.find(key);
    return it == byText_.end() ? nullptr : it->second->value;
}

Object* Dictionary::objectForKey(const Key& key) const {
    if (key.kind == KeyKind::Integer) return objectForKey(key.number);
    if (key.kind == KeyKind::Text) return objectForKey(key.text);
    return nullptr;
}

void Dictionary::removeObjectForKey(intptr_t key) {
    if (!lookupKind(KeyKind::Integer)) return;
    auto it = byNumber_.find(key);
    if (it != byNumber_.end()) erase(it->second);
}

void Dictionary::removeObjectForKey(const std::string& key) {
    if (!lookupKind(KeyKind::Text)) return;
    auto it = byText_.find(key);
    if (it != byText_.end()) erase(it->second);
}

void Dictionary::removeAll() {
    // Detach the entries and clear the indexes before releasing, so a destructor that looks in
    // here finds it empty instead of meeting released values.
    List old;
    old.swap(entries_);
    byNumber_.clear();
    byText_.clear();
    for (Entry& e : old) e.value->release();
}

std::vector<Dictionary::Key> Dictionary::allKeys() const {
    std::vector<Key> keys;
    keys.reserve(entries_.size());
    for (const Entry& e : entries_) keys.push_back(e.key);
    return keys;
}

}  // namespace lune
