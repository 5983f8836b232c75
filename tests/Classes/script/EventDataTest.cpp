/*
 * Follows events from dispatch to both kinds of receiver: C++ listeners, registered by target and
 * name, and the script function respondEvent. The fixture replaces that function with one that
 * records names and payloads in a Lua table. Delayed events and the loop are global, so they are
 * reset before and after each test. Time passes only through explicit steps of the loop, which
 * makes the delays exact.
 */
#include "Classes/script/EventData.h"
#include "Classes/script/JsonObject.h"
#include "Classes/app/LayerManage.h"
#include "tests/Classes/script/ScriptHostFixture.h"
#include "engine/loop/Loop.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"

namespace lune::test {
namespace {

struct Listener : Object {
    std::vector<std::string> got;
    // Holds no reference, so it may be followed only while something else keeps the payload alive;
    // later it is good only for comparing addresses.
    Object* lastPayload = nullptr;
    void onEvent(Object* p) {
        got.push_back("event");
        lastPayload = p;
    }
};

class EventDataTest : public ScriptHostFixture {
protected:
    void SetUp() override {
        // The base comes first here and last in TearDown, so the steps of this class run while the
        // script host is up.
        ScriptHostFixture::SetUp();
        EventData::resetDelayed();
        Loop::instance().reset();
        run("events = {}; function respondEvent(name, t) events[#events + 1] = {name = name, t = t} end");
    }
    void TearDown() override {
        EventData::resetDelayed();
        Loop::instance().reset();
        ScriptHostFixture::TearDown();
    }
    int scriptEventCount() {
        lua_getglobal(L, "events");
        const int n = static_cast<int>(lua_objlen(L, -1));
        // lua_getglobal left the table on the stack; popping it leaves the stack as it was found.
        lua_pop(L, 1);
        return n;
    }
};

TEST_F(EventDataTest, OneRegistrationPerTargetAndName) {
    Listener a;
    EventData::addEventListener(&a, &Listener::onEvent, "e");
    // The same target and name again: the one dispatch below must still call the listener only
    // once.
    EventData::addEventListener(&a, &Listener::onEvent, "e");
    EventData::dispatchevent("e");
    EXPECT_EQ(a.got.size(), 1u);
    EventData::removeEventListener(&a, "e");
    EventData::dispatchevent("e");
    EXPECT_EQ(a.got.size(), 1u);
    EventData::removeEventListener(&a, "e");  // nothing left: nothing happens
}

TEST_F(EventDataTest, DeliveryWorksOnASnapshot) {
    Listener a, b, late;
    // Changes the registrations in the middle of a delivery. The first dispatch still reaches a
    // and b, and the second reaches only late.
    EventData::addEventListener(&a, [&](Object*) {
        a.got.push_back("a");
        EventData::removeEventListener(&a, "e");
        EventData::removeEventListener(&b, "e");
        EventData::addEventListener(&late, &Listener::onEvent, "e");
    }, "e");
    EventData::addEventListener(&b, &Listener::onEvent, "e");
    EventData::dispatchevent("e");
    EXPECT_EQ(a.got.size(), 1u);
    EXPECT_EQ(b.got.size(), 1u);     // removed during delivery, still in the snapshot
    EXPECT_EQ(late.got.size(), 0u);  // added during delivery: the next event
    EventData::dispatchevent("e");
    EXPECT_EQ(late.got.size(), 1u);
    // The listeners are local objects, so none may stay registered once the test returns.
    EventData::removeAllEventListener(&late);
}

TEST_F(EventDataTest, EventsReachRespondEventWithTheirPayload) {
    EventData::dispatchevent("plain");
    auto* nullJson = new JsonObject();
    // A payload whose JSON value is null reaches the script as nil, just like no payload at all.
    // With false as the last argument the caller keeps its reference and releases it below.
    EventData::dispatchevent("nulljson", nullJson, false);
    auto* json = new JsonObject();
    json->value["k"] = 5;
    EventData::dispatchevent("withjson", json, false);
    EXPECT_EQ(scriptEventCount(), 3);
    run("assert(events[1].name == 'plain' and events[1].t == nil)");
    run("assert(events[2].name == 'nulljson' and events[2].t == nil)");
    // The number 5 arrives in the script as the text '5'.
    run("assert(events[3].name == 'withjson' and events[3].t.k == '5')");
    nullJson->release();
    json->release();
}

TEST_F(EventDataTest, AutoreleasedPayloadLivesToTheEndOfTheFrame) {
    Listener a;
    EventData::addEventListener(&a, &Listener::onEvent, "e");
    // Taken after the listener is registered, so the counts below differ only by the payload.
    const std::size_t before = Object::liveCount();
    auto* owned = new JsonObject();
    EventData::dispatchevent("e", owned, false);
    EXPECT_EQ(a.lastPayload, owned);
    endFrame();
    EXPECT_EQ(owned->refCount(), 1u);
    owned->release();
    // With true the creation reference passes to the pool: the payload is still counted until the
    // frame ends, and the caller must not release it.
    EventData::dispatchevent("e", new JsonObject(), true);
    EXPECT_EQ(Object::liveCount(), before + 1);
    endFrame();
    EXPECT_EQ(Object::liveCount(), before);
    EventData::removeAllEventListener(&a);
}

TEST_F(EventDataTest, ScriptsRaiseEventsWithTables) {
    Listener a;
    EventData::addEventListener(&a, &Listener::onEvent, "fromScript");
    // The table is turned into a JsonObject for C++ listeners and back into a table for the
    // script, where the number 1 comes out as text.
    run("dispatch('fromScript', {x = 1})");
    ASSERT_EQ(a.got.size(), 1u);
    auto* payload = dynamic_cast<JsonObject*>(a.lastPayload);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->value["x"].asInt(), 1);
    run("assert(events[1].name == 'fromScript' and events[1].t.x == '1')");
    // A table with nothing convertible is no payload: the script gets the name alone.
    run("dispatch('fromScript', {f = print})");
    ASSERT_EQ(a.got.size(), 2u);
    run("assert(events[2].name == 'fromScript' and events[2].t == nil)");
    run("dispatch(5)");  // numbers read as text
    // A table cannot be read as a name, so the call only writes the error checked below.
    run("dispatch({})");
    EXPECT_TRUE(log.hasLine("[LUA ERROR] dispatchEventHandle - arg0 is must to be string"));
    EventData::removeAllEventListener(&a);
}

TEST_F(EventDataTest, DelayedEventsRunInGameTimeOnce) {
    Listener a;
    EventData::addEventListener(&a, &Listener::onEvent, "later");
    // The delay calls return ids counted from 1, because the fixture has just reset them.
    EXPECT_EQ(EventData::dispatcheventDelay(0.5f, "later", nullptr, false), 1);
    EXPECT_EQ(EventData::dispatcheventDelay(0.1f, "later", nullptr, false), 2);
    // After 0.2 only the event with the shorter delay is due, though it was queued second; the
    // next step reaches 0.6 and raises the other.
    Loop::instance().step(0.2f);
    EXPECT_EQ(a.got.size(), 1u);
    Loop::instance().step(0.4f);
    EXPECT_EQ(a.got.size(), 2u);
    // Event 1 has already been raised, so asking for it by id, even twice, must not deliver it
    // again; its entry now reads as an empty name and a null payload.
    EventData::dispatcheventByID(1);
    EventData::dispatcheventByID(1);
    EXPECT_EQ(a.got.size(), 2u);
    EXPECT_EQ(envenNameMap[1], "");
    EXPECT_EQ(envenObjMap[1], nullptr);
    EventData::removeAllEventListener(&a);
}

TEST_F(EventDataTest, DelayedEventRunsOnTheEffectLayerAndHoldsWithIt) {
    auto* scene = Scene::create();
    LayerManage* layers = LayerManage::getInstance(true);
    layers->initLayer(scene);
    Listener a;
    EventData::addEventListener(&a, &Listener::onEvent, "later");
    auto* payload = new JsonObject();
    const int id = EventData::dispatcheventDelay(0.3f, "later", payload, true);
    // With layers present, the wait runs as an action on the effect layer, which is why pausing
    // the layers can hold it.
    EXPECT_EQ(layers->effLayer->numberOfRunningActions(), 1u);
    Stage::instance().runScene(scene);
    Loop::instance().step(0.2f);
    EXPECT_TRUE(a.got.empty());
    run("LayerManage_pause(true)");
    // Paused time does not count: 0.2 before the pause and 0.15 after it add up to 0.35, just past
    // the delay of 0.3.
    Loop::instance().step(1.0f);
    EXPECT_TRUE(a.got.empty());
    run("LayerManage_pause()");
    Loop::instance().step(0.15f);
    ASSERT_EQ(a.got.size(), 1u);
    EXPECT_EQ(a.lastPayload, payload);
    EXPECT_EQ(envenAutoMap[id], false);
    EventData::removeAllEventListener(&a);
    Stage::instance().reset();
    layers->deleteMe();
}

}  // namespace
}  // namespace lune::test
