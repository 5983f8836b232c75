// The game's named-event bus on the engine's notification centre. Listeners are (target, handler,
// name, sender filter); delivery is synchronous, in registration order, on a snapshot. Every event
// also reaches the script function "respondEvent" ("%s", or "%s%j" with a JSON payload).
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/Object.h"

// Delayed events: the last id handed out (ids start at 1) and, per id, the name, the payload (a plain
// reference) and the autorelease flag; entries are reset after dispatch, never erased.
extern int eventid;
extern std::map<int, std::string> envenNameMap;
extern std::map<int, lune::Object*> envenObjMap;
extern std::map<int, bool> envenAutoMap;

class EventData {
public:
    using Handler = std::function<void(lune::Object* payload)>;

    // Ignored when the same target, name and sender filter are registered already.
    template <class T, class M>
    static void addEventListener(T* target, void (M::*handler)(lune::Object*), const std::string& name,
                                 lune::Object* sender = nullptr) {
        M* self = target;
        addEventListener(static_cast<lune::Object*>(target), Handler([self, handler](lune::Object* p) {
                             (self->*handler)(p);
                         }),
                         name, sender);
    }
    static void addEventListener(lune::Object* target, Handler handler, const std::string& name,
                                 lune::Object* sender = nullptr);
    // The first registration of the target for the name, whatever its filter.
    static void removeEventListener(lune::Object* target, const std::string& name);
    static void removeAllEventListener(lune::Object* target);

    static void dispatchevent(const std::string& name);
    // With autorelease true the bus takes over the raiser's only reference: the payload lives to the
    // end of the frame.
    static void dispatchevent(const std::string& name, lune::Object* payload, bool autorelease);
    // Raises the event after `seconds` of game time (a delay action on the effect layer); returns the
    // id. The payload is held by plain reference until then.
    static int dispatcheventDelay(float seconds, const std::string& name, lune::Object* payload, bool autorelease);
    static void dispatcheventByID(int id);

    // Back to no delayed events (tests).
    static void resetDelayed();
};

// The bus's hook for delayed events: raises event `id` after `seconds` on the effect layer's clock
// (EventData::dispatcheventByID), false when there is no effect layer. The start-up place defines
// it (Classes/app/EventClock.cpp), so the bus names no layer.
bool runDelayedEventOnEffectLayer(float seconds, int id);
