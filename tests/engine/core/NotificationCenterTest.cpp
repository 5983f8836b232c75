/*
 * Checks who hears a posted notification and in what order. Handlers append to a shared list of
 * calls, or note the payload they got, and each test compares that with what it expects. The
 * center is a singleton, so the fixture resets it both before and after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/String.h"

using lune::NotificationCenter;
using lune::Object;
using lune::Ref;

namespace {

// The three strings serve merely as distinct objects to register as targets or sender filters;
// their text plays no part.
class NotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override { nc.reset(); }
    void TearDown() override {
        // Handlers capture the fixture and test locals by reference, so none may stay registered
        // once the test is over.
        nc.reset();
        lune::AutoreleasePool::current().drain();
    }
    NotificationCenter& nc = NotificationCenter::instance();
    Ref<lune::String> a{lune::String::create("a")}, b{lune::String::create("b")}, c{lune::String::create("c")};
    std::vector<std::string> calls;
};

}  // namespace

TEST_F(NotificationCenterTest, SameTargetNameAndFilterRegistersOnce) {
    nc.addObserver(a.get(), "e", nullptr, [&](Object*) { calls.push_back("a1"); });
    // The second registration is dropped rather than replacing the first, so "a1" is what runs.
    nc.addObserver(a.get(), "e", nullptr, [&](Object*) { calls.push_back("a2"); });
    nc.post("e");
    EXPECT_EQ(calls, (std::vector<std::string>{"a1"}));
}

TEST_F(NotificationCenterTest, DeliveryFollowsRegistrationOrderOnASnapshot) {
    nc.addObserver(a.get(), "e", nullptr, [&](Object*) {
        calls.push_back("a");
        nc.removeObserver(a.get(), "e");  // removes itself: still completes
        nc.removeObserver(b.get(), "e");  // b was in the snapshot: still gets this one
        // Added while the post is under way, c is not in the snapshot and first hears the next
        // post.
        nc.addObserver(c.get(), "e", nullptr, [&](Object*) { calls.push_back("c"); });
    });
    nc.addObserver(b.get(), "e", nullptr, [&](Object*) { calls.push_back("b"); });
    nc.post("e");
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    calls.clear();
    nc.post("e");
    EXPECT_EQ(calls, (std::vector<std::string>{"c"}));
}

TEST_F(NotificationCenterTest, SenderFilterRules) {
    Object* got = nullptr;
    int hits = 0;
    nc.addObserver(a.get(), "e", b.get(), [&](Object* p) { got = p; ++hits; });
    // Each row gives the payload posted, the number of calls expected and the object the handler
    // should receive.
    struct Case { Object* payload; int hits; Object* got; };
    const Case cases[] = {
        {b.get(), 1, b.get()},   // payload is the filter
        {c.get(), 0, nullptr},   // another payload
        {nullptr, 1, b.get()},   // no payload: handler gets the filter
    };
    for (const Case& k : cases) {
        got = nullptr;
        hits = 0;
        nc.post("e", k.payload);
        EXPECT_EQ(hits, k.hits);
        EXPECT_EQ(got, k.got);
    }
}

TEST_F(NotificationCenterTest, RemoveFirstAndRemoveAll) {
    nc.addObserver(a.get(), "e", nullptr, [&](Object*) { calls.push_back("e1"); });
    // A different filter makes this a separate registration, although target and name match the
    // first.
    nc.addObserver(a.get(), "e", b.get(), [&](Object*) { calls.push_back("e2"); });
    nc.addObserver(a.get(), "f", nullptr, [&](Object*) { calls.push_back("f"); });
    // Takes away just the first match for target and name, whatever its filter, so "e2" stays. The
    // post without a payload then still reaches it.
    nc.removeObserver(a.get(), "e");
    nc.post("e");
    EXPECT_EQ(calls, (std::vector<std::string>{"e2"}));
    nc.removeAllObservers(a.get());
    calls.clear();
    nc.post("e");
    nc.post("f");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(nc.observerCount(), 0u);
}
