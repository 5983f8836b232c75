/*
 * Keeps a flat list of registrations in one process-wide object and calls their handlers directly
 * from post(). Adding scans for an identical target, name and filter, while posting copies the
 * matches first and then calls them in list order. Targets are only compared by address and are
 * not retained, so a registration lasts until it is removed or the list is reset.
 */
#include "engine/core/NotificationCenter.h"

#include <algorithm>

namespace lune {

NotificationCenter& NotificationCenter::instance() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(Object* target, const std::string& name, Object* sender, Handler fn) {
    for (const Entry& e : entries_) {
        if (e.target == target && e.name == name && e.sender == sender) return;
    }
    entries_.push_back(Entry{target, name, sender, std::move(fn)});
}

void NotificationCenter::removeObserver(Object* target, const std::string& name) {
    // Erases one entry per call: a target registered for one name with filters A and B needs two
    // calls before hasObserver() turns false.
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.target == target && e.name == name; });
    if (it != entries_.end()) entries_.erase(it);
}

void NotificationCenter::removeAllObservers(Object* target) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return e.target == target; }),
                   entries_.end());
}

bool NotificationCenter::hasObserver(Object* target, const std::string& name) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.target == target && e.name == name; });
}

void NotificationCenter::post(const std::string& name, Object* payload) {
    // Handlers may add or remove registrations; they work on a copy taken before the first call.
    std::vector<Entry> snapshot;
    for (const Entry& e : entries_) {
        // With filter A, post(name, B) skips the entry, while post(name) matches it and hands A to
        // the handler.
        if (e.name == name && (e.sender == payload || e.sender == nullptr || payload == nullptr)) {
            snapshot.push_back(e);
        }
    }
    for (Entry& e : snapshot) e.fn(payload ? payload : e.sender);
}

void NotificationCenter::reset() { entries_.clear(); }

}  // namespace lune
