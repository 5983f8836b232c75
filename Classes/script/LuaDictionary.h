// The dictionary that native code and scripts share. Text keys beginning with "ss_" lose that prefix,
// so scripts can force a text key that looks like a number.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Dictionary.h"

class LuaDictionary : public lune::Object {
public:
    static LuaDictionary* create();
    LuaDictionary();
    ~LuaDictionary() override;

    // Number of entries; also takes the key snapshot that objectBtIndex walks.
    int count();
    // The object under the index-th key of the latest snapshot, looked up now.
    lune::Object* objectBtIndex(int index) const;

    lune::Object* objectForKey(int key) const;
    lune::Object* objectForKey(const std::string& key) const;
    void setObject(lune::Object* obj, int key);
    void setObject(lune::Object* obj, const std::string& key);
    void removeObjectForKey(int key);
    void removeObjectForKey(const std::string& key);
    void removeAllObjects();

    lune::Dictionary* dictionary() const { return dict_; }
    const std::vector<lune::Dictionary::Key>& keySnapshot() const { return snapshot_; }

    // The key with a leading "ss_" dropped.
    static std::string textKey(const std::string& key);

private:
    lune::Dictionary* dict_;
    std::vector<lune::Dictionary::Key> snapshot_;
};
