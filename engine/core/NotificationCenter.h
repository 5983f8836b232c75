// Named notifications with (target, name, sender filter) registrations, delivered synchronously in
// registration order on a snapshot of the registrations.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace lune {

class NotificationCenter {
public:
    using Handler = std::function<void(Object* payload)>;

    static NotificationCenter& instance();

    // Ignored when the same target, name and sender filter are already registered.
    void addObserver(Object* target, const std::string& name, Object* sender, Handler fn);
    // Removes the first registration of the target for the name, whatever its filter.
    void removeObserver(Object* target, const std::string& name);
    void removeAllObservers(Object* target);
    bool hasObserver(Object* target, const std::string& name) const;
    std::size_t observerCount() const { return entries_.size(); }

    // A registration matches when its name is `name` and its filter is the payload, none, or the
    // payload is none. The handler receives the payload, or its own filter when the payload is none.
    // Registrations added during delivery miss this post; removed ones in the snapshot still get it.
    void post(const std::string& name, Object* payload = nullptr);

    void reset();

private:
    struct Entry {
        Object* target;
        std::string name;
        Object* sender;
        Handler fn;
    };
    std::vector<Entry> entries_;
};

}  // namespace lune
