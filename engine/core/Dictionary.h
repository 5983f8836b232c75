// The engine's dictionary: integer or text keys (one kind per dictionary, fixed by the first key ever
// stored), insertion order, one reference held per value.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

namespace lune {

class Dictionary : public Object {
public:
    enum class KeyKind { None, Integer, Text };

    struct Key {
        KeyKind kind = KeyKind::None;
        intptr_t number = 0;
        std::string text;
        bool operator==(const Key& o) const {
            return kind == o.kind && number == o.number && text == o.text;
        }
    };

    static Dictionary* create();
    ~Dictionary() override;

    std::size_t count() const { return entries_.size(); }
    KeyKind keyKind() const { return kind_; }

    // Storing under a present key: the same object changes nothing; another object replaces the old
    // entry and moves to the end. Refused (with a log) when the key kind differs.
    void setObject(Object* obj, intptr_t key);
    void setObject(Object* obj, const std::string& key);

    Object* objectForKey(intptr_t key) const;
    Object* objectForKey(const std::string& key) const;
    Object* objectForKey(const Key& key) const;

    void removeObjectForKey(intptr_t key);
    void removeObjectForKey(const std::string& key);
    void removeAll();

    // Keys in iteration (insertion) order.
    std::vector<Key> allKeys() const;

    template <class F>
    void forEach(F&& f) const {
        for (const Entry& e : entries_) f(e.key, e.value);
    }

private:
    struct Entry {
        Key key;
        Object* value;
    };
    using List = std::list<Entry>;

    bool acceptKind(KeyKind kind);
    bool lookupKind(KeyKind kind) const;
    void store(Object* obj, Key key);
    void erase(List::iterator it);

    KeyKind kind_ = KeyKind::None;
    List entries_;
    std::unordered_map<intptr_t, List::iterator> byNumber_;
    std::unordered_map<std::string, List::iterator> byText_;
};

}  // namespace lune
