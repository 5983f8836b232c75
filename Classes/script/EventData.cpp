#include "Classes/script/EventData.h"

#include <json/writer.h>

#include "Classes/script/JsonObject.h"
#include "Classes/script/LuaManage.h"
#include "engine/core/NotificationCenter.h"
#include "engine/loop/Loop.h"

int eventid = 0;
std::map<int, std::string> envenNameMap;
std::map<int, lune::Object*> envenObjMap;
std::map<int, bool> envenAutoMap;

void EventData::addEventListener(lune::Object* target, Handler handler, const std::string& name,
                                 lune::Object* sender) {
    lune::NotificationCenter::instance().addObserver(target, name, sender, std::move(handler));
}

void EventData::removeEventListener(lune::Object* target, const std::string& name) {
    lune::NotificationCenter::instance().removeObserver(target, name);
}

void EventData::removeAllEventListener(lune::Object* target) {
    lune::NotificationCenter::instance().removeAllObservers(target);
}

void EventData::dispatchevent(const std::string& name) {
    lune::NotificationCenter::instance().post(name, nullptr);
    if (LuaManage* host = LuaManage::sharedHD(false)) host->callScript("respondEvent", name);
}

void EventData::dispatchevent(const std::string& name, lune::Object* payload, bool autorelease) {
    if (!payload) {
        dispatchevent(name);
        return;
    }
    // The bus holds the payload while it is delivered, so a listener that drops the raiser's
    // reference cannot pull it away mid-delivery.
    lune::Ref<lune::Object> hold(payload);
    lune::NotificationCenter::instance().post(name, payload);
    if (LuaManage* host = LuaManage::sharedHD(false)) {
        auto* json = dynamic_cast<JsonObject*>(payload);
        if (json && !json->value.isNull()) {
            host->callScript("respondEvent", name, json->value);
        } else {
            host->callScript("respondEvent", name);
        }
    }
    if (autorelease) payload->autorelease();
}

namespace {
// Owner of the timers that stand in for the effect layer before the layer stack exists.
lune::Object* delayOwner() {
    // Never deleted, so timers bound to it keep a valid target.
    static lune::Object* owner = new lune::Object();
    return owner;
}
}  // namespace

int EventData::dispatcheventDelay(float seconds, const std::string& name, lune::Object* payload, bool autorelease) {
    const int id = ++eventid;
    envenNameMap[id] = name;
    envenObjMap[id] = payload;
    envenAutoMap[id] = autorelease;
    if (!runDelayedEventOnEffectLayer(seconds, id)) {
        // No effect layer yet: the delay still runs in game time, on the scheduler.
        lune::Loop::instance().scheduler().scheduleOnce([id](float) { dispatcheventByID(id); }, delayOwner(),
                                                        "delayedEvent_" + std::to_string(id), seconds);
    }
    return id;
}

void EventData::dispatcheventByID(int id) {
    auto name = envenNameMap.find(id);
    if (name == envenNameMap.end()) return;
    const std::string event = name->second;
    lune::Object* payload = envenObjMap[id];
    const bool autorelease = envenAutoMap[id];
    // The entry is blanked before dispatching, so a second call with the same id, even from a
    // listener, finds an empty name and delivers nothing. The name was copied above for this
    // reason.
    name->second.clear();
    envenObjMap[id] = nullptr;
    envenAutoMap[id] = false;
    if (!event.empty()) dispatchevent(event, payload, autorelease);
}

void EventData::resetDelayed() {
    // Numbering starts over, so the next delayed event gets id 1; the waiting entries are dropped
    // without being delivered.
    eventid = 0;
    envenNameMap.clear();
    envenObjMap.clear();
    envenAutoMap.clear();
}
