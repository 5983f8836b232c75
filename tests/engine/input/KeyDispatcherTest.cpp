/*
 * Checks which listeners hear the back key and when they stop hearing it. Callbacks write their
 * names into one list, so its contents show both who was called and in what order. A listener may
 * have an owner node, which must be in the running scene for the call to go through.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/KeyDispatcher.h"
#include "tests/support/SceneFixture.h"

using namespace lune;

namespace {

class KeyDispatcherTest : public lune::test::SceneFixture {
protected:
    KeyDispatcher& keys = KeyDispatcher::instance();
    std::vector<std::string> heard;
    std::function<void()> note(const std::string& who) {
        // The name is copied because the callback runs long after the argument is gone.
        return [this, who] { heard.push_back(who); };
    }
};

}  // namespace

TEST_F(KeyDispatcherTest, BackGoesToRunningOwnersInRegistrationOrder) {
    Scene* scene = runScene();
    Node* on = Node::create();
    scene->addChild(on);
    // Never added to a scene, so it is alive but not running, and its listener must stay silent.
    Ref<Node> off(Node::create());
    keys.addBackListener(note("global"));
    keys.addBackListener(note("on"), on);
    keys.addBackListener(note("off"), off.get());
    // An empty callback is refused, and 0 is returned in place of an id.
    EXPECT_EQ(keys.addBackListener(nullptr, on), 0);
    keys.backPressed();
    EXPECT_EQ(heard, (std::vector<std::string>{"global", "on"}));
}

TEST_F(KeyDispatcherTest, RemovalByIdAndByOwnerDestruction) {
    Scene* scene = runScene();
    Node* owner = Node::create();
    scene->addChild(owner);
    // Declared ahead of the call because the callback captures it by reference; the real id is
    // known only once addBackListener returns.
    int selfId = 0;
    selfId = keys.addBackListener([&] {
        heard.push_back("once");
        keys.removeBackListener(selfId);  // removing itself while running
    });
    const int second = keys.addBackListener(note("second"));
    keys.addBackListener(note("owned"), owner);
    keys.backPressed();
    EXPECT_EQ(heard, (std::vector<std::string>{"once", "second", "owned"}));

    heard.clear();
    keys.removeBackListener(second);
    owner->removeFromParent();
    AutoreleasePool::current().drain();  // the owner is destroyed
    // The three listeners went in three ways: by removing itself, by id, and with its owner.
    EXPECT_EQ(keys.backListenerCount(), 0u);
    keys.backPressed();
    EXPECT_TRUE(heard.empty());
}
