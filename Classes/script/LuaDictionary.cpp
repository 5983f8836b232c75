/*
 * Wraps an engine dictionary so that entries can be reached by integer or text key, or walked by
 * position. Text keys pass through textKey on every read, write and removal, so both spellings
 * reach the same entry. A walk must call count() first, because positions refer to the key list it
 * stores.
 */
#include "Classes/script/LuaDictionary.h"

#include "engine/core/Log.h"

LuaDictionary* LuaDictionary::create() { return lune::autoreleased(new LuaDictionary()); }

// The wrapper owns this first reference, and the destructor gives it back.
LuaDictionary::LuaDictionary() : dict_(new lune::Dictionary()) {}

LuaDictionary::~LuaDictionary() { dict_->release(); }

// "ss_12" becomes "12" and "ss_ss_a" becomes "ss_a", as only one prefix is dropped. Keys shorter
// than three characters simply fail the comparison.
std::string LuaDictionary::textKey(const std::string& key) {
    if (key.compare(0, 3, "ss_") == 0) return key.substr(3);
    return key;
}

int LuaDictionary::count() {
    snapshot_ = dict_->allKeys();
    return static_cast<int>(snapshot_.size());
}

// Before the first count() every index is out of range. Later additions stay unseen until count()
// runs again.
lune::Object* LuaDictionary::objectBtIndex(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= snapshot_.size()) {
        lune::assertSoft("index out of range in getObjectAtIndex()");
        return nullptr;
    }
    return dict_->objectForKey(snapshot_[static_cast<std::size_t>(index)]);
}

// The widening to intptr_t selects the dictionary's integer key, which is separate from text keys.
lune::Object* LuaDictionary::objectForKey(int key) const { return dict_->objectForKey(intptr_t{key}); }

lune::Object* LuaDictionary::objectForKey(const std::string& key) const {
    return dict_->objectForKey(textKey(key));
}

void LuaDictionary::setObject(lune::Object* obj, int key) { dict_->setObject(obj, intptr_t{key}); }

void LuaDictionary::setObject(lune::Object* obj, const std::string& key) {
    dict_->setObject(obj, textKey(key));
}

void LuaDictionary::removeObjectForKey(int key) { dict_->removeObjectForKey(intptr_t{key}); }

void LuaDictionary::removeObjectForKey(const std::string& key) { dict_->removeObjectForKey(textKey(key)); }

void LuaDictionary::removeAllObjects() { dict_->removeAll(); }
